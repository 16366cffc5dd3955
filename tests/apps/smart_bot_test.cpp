// The smart bot waits for a hazard that stands in its way and goes once the way is clear, also
// when the way moves while the runner stands waiting (the way's points worked out while standing
// are kept from frame to frame); and its short way of choosing, which leaves out the hazards and
// moments its bounds show clear, chooses as the long way does, frame by frame.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "apps/common/Extensions.h"
#include "apps/common/play/SmartBot.h"
#include "tests/runners/PlayerRunnerFixture.h"

namespace {

class SmartBotTest : public PlayerRunnerFixture {
 protected:
  // A box on the course a little ahead of the runner, at its chest: in the way it would run.
  static void HazardAhead() {
    sd::GameObject* box = sd::World::Get().CreateObject("Block");
    box->tag = "enemy";
    box->AddComponent<sd::BoxCollider>()->setSize({1, 1, 1});
    box->transform().setPosition(P().transform().position() + sd::Vector3(0, 1, 4));
  }
  // One frame with the finger where the bot last put it; what the bot says for the next.
  static bool BotFrame(sd::sim::Bot& bot, bool& down) {
    Frame(down);
    down = bot.FingerDown();
    return down;
  }
};

TEST_F(SmartBotTest, GoesOnceTheWayMovesOffAHazardWhileItWaits) {
  struct Case {
    const char* what;
    std::function<void()> clearTheWay;
  };
  const Case cases[] = {
      {"the course is moved aside",
       [] {
         sd::World::Get().Find("Course", true)->transform().setPosition({10, 0, 0});
       }},
      {"the runner's way is set aside on the course", [] { follower().motion().offset.x = 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clean();
    Load();
    HazardAhead();
    std::unique_ptr<sd::sim::Bot> bot = sd::sim::BotFactories().at("smart")();
    bool down = false;
    const sd::Vector3 start = P().transform().position();
    for (int i = 0; i < 10; ++i) ASSERT_FALSE(BotFrame(*bot, down)) << "frame " << i;
    EXPECT_EQ(P().transform().position(), start);  // it stood waiting
    c.clearTheWay();
    EXPECT_TRUE(BotFrame(*bot, down));
  }
}

// Each case moves a row of hazards by the clock, one every 9 units along the course, each a little
// further to one side or the other than the last, so that the runner meets near misses of every
// size; the bot that works every moment out must choose the same at every frame.
TEST_F(SmartBotTest, ChoosesAsWorkingEveryMomentOutWouldAmongMovingHazards) {
  struct Case {
    const char* what;
    bool ball;  // spheres of radius 0.5, else boxes of `size`
    sd::Vector3 size;
    // Hazard i's pose `t` seconds in, from its own place beside the course.
    std::function<void(sd::Transform&, const sd::Vector3&, float, int)> place;
  };
  const Case cases[] = {
      {"standing",
       false,
       {0.8f, 1, 0.8f},
       [](sd::Transform& h, const sd::Vector3& at, float, int) { h.setPosition(at); }},
      {"sliding to and fro across the course",
       false,
       {1.5f, 1.5f, 1.5f},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         h.setPosition(at + sd::Vector3(2.5f * std::sin(2 * t + i), 0, 0));
       }},
      {"dropping and put back on top",
       true,
       {},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         const float fall = std::fmod(t + 0.3f * i, 1.6f);
         h.setPosition(at + sd::Vector3(0, 12 - 4.9f * fall * fall, 0));
       }},
      {"bars sweeping round upright axes",
       false,
       {5, 0.6f, 0.6f},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         h.setPosition(at + sd::Vector3(at.x, 0.2f, 0));
         h.setRotation(sd::math::Euler({0, (100 + 25 * i) * t, 0}));
       }},
      {"swinging in from beyond sight",
       false,
       {1, 2, 1},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         h.setPosition(at + sd::Vector3(30 * std::cos(1.3f * t + i), 0, 0));
       }},
      {"coming back down the course",
       false,
       {2, 1, 1},
       [](sd::Transform& h, const sd::Vector3& at, float t, int) {
         h.setPosition(at + sd::Vector3(0, 0, 12 - 5 * t));
       }},
      {"balls bobbing over the course, a head's height above it",
       true,
       {},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         h.setPosition(at + sd::Vector3(-at.x, 1.8f + 0.5f * std::sin(1.7f * t + i), 0));
       }},
      {"balls rolling to and fro along the course",
       true,
       {},
       [](sd::Transform& h, const sd::Vector3& at, float t, int i) {
         h.setPosition(at + sd::Vector3(0, -0.5f, 4 * std::sin(1.5f * t + i)));
       }},
  };
  constexpr int kRow = 9;
  int waited = 0;  // frames with the finger up, in all the cases: some hazards were in the way
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clean();
    Load();
    const sd::Vector3 start = P().transform().position() * sd::Vector3(1, 0, 1);
    std::vector<sd::Transform*> hazards;
    for (int i = 0; i < kRow; ++i) {
      sd::GameObject* hazard = sd::World::Get().CreateObject("Hazard");
      hazard->tag = "enemy";
      if (c.ball)
        hazard->AddComponent<sd::SphereCollider>();
      else
        hazard->AddComponent<sd::BoxCollider>()->setSize(c.size);
      hazards.push_back(&hazard->transform());
    }
    std::unique_ptr<sd::sim::Bot> bot = sd::sim::MakeSmartBot(false), check = sd::sim::MakeSmartBot(true);
    bool down = true;
    for (int frame = 0; frame < 600; ++frame) {
      const float t = static_cast<float>(frame) / 60;
      for (int i = 0; i < kRow; ++i) {
        const sd::Vector3 at = start + sd::Vector3((i % 2 ? 1.0f : -1.0f) * (1.0f + 0.3f * i), 1, 6 + 9 * i);
        c.place(*hazards[static_cast<size_t>(i)], at, t, i);
      }
      Frame(down);
      down = bot->FingerDown();
      ASSERT_EQ(down, check->FingerDown()) << "frame " << frame;
      waited += down ? 0 : 1;
    }
  }
  EXPECT_GT(waited, 0);
}

}  // namespace
