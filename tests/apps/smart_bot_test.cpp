// The smart bot waits for a hazard that stands in its way and goes once the way is clear, also
// when the way moves while the runner stands waiting (the way's points worked out while standing
// are kept from frame to frame).
#include <functional>
#include <memory>

#include "apps/common/Extensions.h"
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

}  // namespace
