// The stick-figure rig posed by the game's clips (game/content/GamePoses.cpp): every state of the
// runners' controller has a clip, limbs keep their lengths, the poses stand where they should.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StickFigure.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/StandardSystems.h"

namespace sd {
namespace {

std::vector<Vector3> Joints(const StickPose& p) {
  return {p.pelvis, p.neck, p.head,  p.shoulderL, p.elbowL, p.handL, p.shoulderR, p.elbowR,
          p.handR,  p.hipL, p.kneeL, p.footL,     p.hipR,   p.kneeR, p.footR};
}

float Lowest(const StickPose& p) {
  float y = p.head.y - p.headRadius;
  for (const Vector3& j : Joints(p)) y = std::min(y, j.y - p.legRadius);
  return y;
}

std::shared_ptr<AnimatorController> Runner() {
  std::string error;
  auto c = AnimatorController::LoadFile("runner", error);
  EXPECT_TRUE(c) << error;
  return c;
}

TEST(StickPose, EveryStateOfTheRunnerControllerHasItsOwnClip) {
  auto controller = Runner();
  ASSERT_TRUE(controller);
  for (const AnimatorState& s : controller->states) EXPECT_TRUE(HasClip(s.name)) << s.name;
  EXPECT_FALSE(HasClip("NoSuchState"));
  // An unknown state stands idle rather than failing.
  const StickPose idle = Solve(ClipPose("Idle", 0.25f)), unknown = Solve(ClipPose("NoSuchState", 0.25f));
  EXPECT_NEAR(glm::distance(idle.head, unknown.head), 0, 1e-5);
}

TEST(StickPose, LimbsKeepTheirLengthsInEveryPose) {
  const StickPose rest = RestPose();
  auto lengths = [](const StickPose& p) {
    return std::vector<float>{glm::distance(p.pelvis, p.neck),      glm::distance(p.neck, p.head),
                              glm::distance(p.shoulderL, p.elbowL), glm::distance(p.elbowL, p.handL),
                              glm::distance(p.shoulderR, p.elbowR), glm::distance(p.elbowR, p.handR),
                              glm::distance(p.hipL, p.kneeL),       glm::distance(p.kneeL, p.footL),
                              glm::distance(p.hipR, p.kneeR),       glm::distance(p.kneeR, p.footR)};
  };
  const std::vector<float> want = lengths(rest);
  const auto controller = Runner();
  for (const AnimatorState& s : controller->states)
    for (float phase : {0.0f, 0.3f, 0.55f, 0.8f, 1.0f}) {
      const std::vector<float> got = lengths(Solve(ClipPose(s.name, phase)));
      for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << s.name << " " << phase;
    }
  // Standing at rest: feet on the ground, head at the figure's height, and twice as big at twice the height.
  EXPECT_NEAR(Lowest(rest), 0, 0.02);
  EXPECT_NEAR(rest.head.y + rest.headRadius, 1.8f, 0.1f);
  EXPECT_NEAR(RestPose(3.6f).head.y, rest.head.y * 2, 1e-4);
}

// What each kind of state must look like, at several moments of its clip.
TEST(StickPose, PosesReadAsTheirStates) {
  // Nothing sinks into the ground it stands on (water and ladders aside), and whatever stands on
  // its feet touches the ground in every cycle.
  const auto controller = Runner();
  for (const AnimatorState& s : controller->states) {
    if (s.name.rfind("Swim", 0) == 0 || s.name.rfind("Ladder", 0) == 0) continue;
    float low = 1e9f;
    for (float t = 0; t <= 1.0001f; t += 0.05f) {
      const float l = Lowest(Solve(ClipPose(s.name, t)));
      EXPECT_GT(l, -0.12f) << s.name << " " << t;
      low = std::min(low, l);
    }
    if (s.name != "Jump" && s.name != "Win1" && s.name != "dance6") {
      EXPECT_LT(low, 0.1f) << s.name;
    }
  }
  for (float t : {0.1f, 0.4f, 0.7f}) {
    SCOPED_TRACE(t);
    // Standing, whatever the moment.
    for (const char* s : {"Idle", "Crouch", "Dance", "Win2", "Win4", "dance1", "dance3", "dance5"}) {
      const StickPose p = Solve(ClipPose(s, t));
      EXPECT_NEAR(Lowest(p), 0, 0.12) << s;
      EXPECT_GT(p.head.y, p.pelvis.y) << s;
    }
    // Low: crouching and crawling keep the head well down, crawling on hands and knees.
    EXPECT_LT(Solve(ClipPose("Crouch", t)).head.y, 1.4f);
    const StickPose crawl = Solve(ClipPose("Crawl", t));
    EXPECT_LT(crawl.head.y, 1.0f);
    EXPECT_LT(std::min(crawl.kneeL.y, crawl.kneeR.y), 0.2f);
    EXPECT_LT(std::min(crawl.handL.y, crawl.handR.y), 0.2f);
    // Swimming lies flat at the surface; treading water keeps only the head up.
    const StickPose swim = Solve(ClipPose("Swim", t));
    EXPECT_LT(std::fabs(swim.neck.y - swim.pelvis.y), 0.15f);
    EXPECT_LT(std::fabs(swim.pelvis.y), 0.25f);
    const StickPose tread = Solve(ClipPose("SwimStay", t));
    EXPECT_GT(tread.head.y, 0);
    EXPECT_LT(tread.neck.y, 0.2f);
    // Climbing the ladder reaches up.
    const StickPose ladder = Solve(ClipPose("Ladder", t));
    EXPECT_GT(std::max(ladder.handL.y, ladder.handR.y), ladder.head.y);
  }
  // A jump leaves the ground in the middle and comes back down.
  EXPECT_GT(Lowest(Solve(ClipPose("Jump", 0.45f))), 0.5f);
  EXPECT_NEAR(Lowest(Solve(ClipPose("Jump", 1.0f))), 0, 0.12);
  // Knocked down: lying on the back (die) or the face (push) by the end, head near the ground.
  for (const char* s : {"Die", "Push"}) {
    const StickPose p = Solve(ClipPose(s, 1));
    EXPECT_LT(p.head.y, 0.45f) << s;
    EXPECT_GT(Lowest(p), -0.1f) << s;
  }
  EXPECT_LT(Solve(ClipPose("Die", 1)).head.z, 0);   // fell backwards
  EXPECT_GT(Solve(ClipPose("Push", 1)).head.z, 0);  // fell forwards
  // Losing kneels with the head hanging.
  const StickPose lose = Solve(ClipPose("Loose", 0.2f));
  EXPECT_LT(lose.head.y, 1.4f);
  EXPECT_LT(std::max(lose.kneeL.y, lose.kneeR.y), 0.15f);
  // Winning puts the arms up.
  for (const char* s : {"Win1", "Win5"}) {
    const StickPose p = Solve(ClipPose(s, 0.3f));
    EXPECT_GT(std::min(p.handL.y, p.handR.y), p.head.y) << s;
  }
}

TEST(StickPose, LoopingClipsJoinUpAcrossTheirCycle) {
  const auto controller = Runner();
  for (const AnimatorState& s : controller->states) {
    if (!s.loop) continue;
    const std::vector<Vector3> end = Joints(Solve(ClipPose(s.name, 0.99999f)));
    const std::vector<Vector3> start = Joints(Solve(ClipPose(s.name, 1.0f)));
    for (size_t i = 0; i < end.size(); ++i) EXPECT_NEAR(glm::distance(end[i], start[i]), 0, 2e-3) << s.name;
  }
}

class StickFigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshStart();
    World::Get().Install<RenderSystem>({{Phase::Render, 0}});  // lists frames, draws nothing
  }
  void TearDown() override { ResetAll(); }

  // A runner-shaped object: an animator on the model, the figure on its child, a hat anchor
  // above the head on the model's parent.
  StickFigure& Make() {
    GameObject* body = World::Get().CreateObject("Body");
    hat = World::Get().CreateObject("Hat", &body->transform());
    hat->transform().setLocalPosition({0, 1.85f, 0});
    badge = World::Get().CreateObject("Badge", &body->transform());
    badge->transform().setLocalPosition({0, 1.2f, 0.1f});
    GameObject* model = World::Get().CreateObject("Model", &body->transform());
    animator = model->AddComponent<Animator>();
    animator->setController(Runner());
    GameObject* mesh = World::Get().CreateObject("Mesh", &model->transform());
    figure = mesh->AddComponent<StickFigure>();
    figure->headFollowers = {&hat->transform()};
    figure->bodyFollowers = {&badge->transform()};
    figure->Awake();  // after the fields are set, as a scene load does
    return *figure;
  }
  // Frames that are drawn (with no picture): a figure is posed when it is drawn.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      World::Get().Step(1.0 / 60);
      World::Get().Render();
    }
  }

  Animator* animator = nullptr;
  StickFigure* figure = nullptr;
  GameObject* hat = nullptr;
  GameObject* badge = nullptr;
};

TEST_F(StickFigureTest, FollowsItsAnimatorThroughCrossFades) {
  StickFigure& f = Make();
  Frames(3);
  const StickAngles idle = ClipPose("Idle", animator->normalizedTime());
  EXPECT_NEAR(f.angles().lean, idle.lean, 1e-4);

  // Idle → Run fades over 0.1 s: part way through, the pose lies between the two clips.
  animator->SetBool("run", true);
  Frames(3);
  ASSERT_EQ(animator->nextState(), "Run");
  const float w = animator->blendWeight();
  ASSERT_GT(w, 0);
  ASSERT_LT(w, 1);
  const StickAngles run = ClipPose("Run", animator->nextNormalizedTime());
  const StickAngles from = ClipPose("Idle", animator->normalizedTime());
  EXPECT_NEAR(f.angles().lean, from.lean + (run.lean - from.lean) * w, 1e-3);
  Frames(10);
  EXPECT_EQ(animator->currentState(), "Run");
  EXPECT_NEAR(f.angles().lean, ClipPose("Run", animator->normalizedTime()).lean, 1e-4);

  // A disabled animator holds the figure where it was.
  const Vector3 held = f.pose().head;
  animator->setEnabled(false);
  Frames(7);
  EXPECT_NEAR(glm::distance(f.pose().head, held), 0, 1e-5);
}

TEST_F(StickFigureTest, AnchorsMoveWithTheHeadAndTheChest) {
  StickFigure& f = Make();
  Frames(2);
  const StickPose rest = RestPose();
  const Vector3 restOffset = Vector3(0, 1.85f, 0) - rest.head;
  animator->SetBool("crawl", true);
  Frames(40);
  ASSERT_EQ(animator->currentState(), "Crawl");
  const Vector3 head = f.transform().TransformPoint(f.pose().head);
  const Vector3 anchor = hat->transform().position();
  // Lower with the head, and as far from it as it was at rest.
  EXPECT_LT(anchor.y, 1.2f);
  EXPECT_NEAR(glm::distance(anchor, head), glm::length(restOffset), 1e-3);
  // The chest decoration lies with the torso: lower, and as far from the chest as at rest.
  const Vector3 chest = f.transform().TransformPoint(f.pose().chest());
  EXPECT_LT(badge->transform().position().y, 0.8f);
  EXPECT_NEAR(glm::distance(badge->transform().position(), chest),
              glm::distance(Vector3(0, 1.2f, 0.1f), rest.chest()), 1e-3);

  // Without an animator a figure plays its own clip.
  GameObject* solo = World::Get().CreateObject("Spectator");
  auto* s = solo->AddComponent<StickFigure>();
  s->state = "Win1";
  s->cyclesPerSecond = 0;
  s->phase = 0.3f;
  Frames(1);
  EXPECT_NEAR(glm::distance(s->pose().handL, Solve(ClipPose("Win1", 0.3f)).handL), 0, 1e-5);
}

}  // namespace
}  // namespace sd
