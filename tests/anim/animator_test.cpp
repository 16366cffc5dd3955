/*
 * Steps an sd::Animator by hand through a small JSON controller and checks its state, clip time,
 * fades and events. Each fixture test starts from a new world holding root, body and model; the
 * animator sits on model, and probes on model and root write the events they receive to one static
 * list. Tests change parameters or call Play, then advance the world in 0.1 s frames. Parameter
 * changes show up in the state at the next frame, while Play acts at once. Clip time is read back
 * normalised, so 0.2 s into a 0.5 s clip reads 0.4.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/StandardSystems.h"

namespace {

// Records the animation events it receives as "object:op".
class AnimEventProbe : public sd::Behaviour {
  SD_COMPONENT(AnimEventProbe)
 public:
  // Static, so the log is common to both probes and outlives a probe that is destroyed. SetUp has
  // to clear it between tests.
  static inline std::vector<std::string> calls;
  // Makes Ping destroy its own object while the animator is still inside its step.
  static inline bool killOnPing = false;
  void Note(const char* op) { calls.push_back(gameObject().name + ":" + op); }
  // Logs first and destroys last: after DestroyImmediate this component and its game object are
  // gone, so nothing may touch members after it.
  void Ping() {
    Note("Ping");
    if (killOnPing) sd::DestroyImmediate(&gameObject());
  }
  void Start1() { Note("Start1"); }
  void End1() { Note("End1"); }
};
SD_REGISTER_COMPONENT_BASE(AnimEventProbe, sd::Behaviour)
void AnimEventProbe::Register(sd::TypeBuilder<AnimEventProbe>& t) {
  // The strings are what the "op" entries in kController are matched against, so a rename has to
  // be made in both places.
  t.op("Ping", &AnimEventProbe::Ping).op("Start1", &AnimEventProbe::Start1).op("End1", &AnimEventProbe::End1);
}

// Idle <-> Walk on "walk"; Idle -> Once on "once", back at its end; Any -> Hit on "hit", back when
// cleared; Loop -> Idle at a cycle's end once "stop" is set; Idle -> Fade on "fade" with a 0.2 s
// cross-fade. Spin only leaves through Any.
const char* kController = R"({
  "parameters": {"walk": false, "once": false, "hit": false, "stop": false, "fade": false},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "Walk", "length": 0.5, "loop": true},
    {"name": "Spin", "length": 0.5, "loop": true, "events": [{"time": 0.25, "op": "Ping"}]},
    {"name": "Once", "length": 0.5, "events": [{"time": 0, "op": "Start1"}, {"time": 0.5, "op": "End1"}]},
    {"name": "Hit", "length": 1.0},
    {"name": "Loop", "length": 0.4, "loop": true},
    {"name": "Fast", "length": 1.0, "speed": 2},
    {"name": "Fade", "length": 1.0, "loop": true}
  ],
  "transitions": [
    {"from": "Any", "to": "Hit", "conditions": [{"param": "hit", "value": true}]},
    {"from": "Any", "to": "Walk", "conditions": [{"param": "walk", "value": true}, {"param": "once", "value": true}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"param": "walk", "value": true}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"param": "walk", "value": false}]},
    {"from": "Idle", "to": "Once", "conditions": [{"param": "once", "value": true}]},
    {"from": "Once", "to": "Idle", "exitTime": true},
    {"from": "Hit", "to": "Idle", "conditions": [{"param": "hit", "value": false}]},
    {"from": "Loop", "to": "Idle", "conditions": [{"param": "stop", "value": true}], "exitTime": true},
    {"from": "Idle", "to": "Fade", "conditions": [{"param": "fade", "value": true}], "blend": 0.2}
  ]
})";

// 0.1 has no exact binary form, so summed clip times are compared with a tolerance. Five frames
// make the 0.5 s clips.
constexpr double kFrame = 0.1;  // exact-ish frame so clip times land on frame counts

class AnimatorTest : public ::testing::Test {
 protected:
  // The statics on the probe survive from one test to the next, so they are reset along with the
  // world.
  void SetUp() override {
    sd::FreshStart();
    AnimEventProbe::calls.clear();
    AnimEventProbe::killOnPing = false;
    std::string error;
    controller = sd::AnimatorController::FromJson(nlohmann::json::parse(kController), "test.json", error);
    ASSERT_TRUE(controller) << error;
    // root (probe) / body / model (probe, animator): the runner's layout.
    root = sd::World::Get().CreateObject("root");
    body = sd::World::Get().CreateObject("body", &root->transform());
    model = sd::World::Get().CreateObject("model", &body->transform());
    root->AddComponent<AnimEventProbe>();
    model->AddComponent<AnimEventProbe>();
    anim = model->AddComponent<sd::Animator>();
    anim->setController(controller);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(kFrame);
  }

  std::shared_ptr<sd::AnimatorController> controller;
  // Plain pointers to objects in the world. Once a test has destroyed model, both model and anim
  // dangle and only root and body may still be used.
  sd::GameObject *root = nullptr, *body = nullptr, *model = nullptr;
  sd::Animator* anim = nullptr;
};

// The frame that takes a transition does not also advance the new state, hence time 0 after the
// first frame. Three more frames reach 0.3 of Walk's 0.5 s.
TEST_F(AnimatorTest, BoolGuardedTransitionsFollowTheParameter) {
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetBool("walk", true);
  EXPECT_TRUE(anim->GetBool("walk"));
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Walk");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0) << "a state entered this frame starts at 0";
  Frames(3);
  EXPECT_EQ(anim->currentState(), "Walk");
  anim->SetBool("walk", false);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForTheClipsEnd) {
  anim->SetBool("once", true);
  Frames(1);
  ASSERT_EQ(anim->currentState(), "Once");
  // Cleared so that Idle, once reached again, does not go straight back into Once. The way out has
  // no condition and depends on clip time alone.
  anim->SetBool("once", false);
  Frames(4);  // 0.4 of 0.5 s
  EXPECT_EQ(anim->currentState(), "Once");
  EXPECT_NEAR(anim->normalizedTime(), 0.8, 1e-4);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, LoopingExitTimeWaitsForTheCycleToEnd) {
  anim->Play("Loop");
  Frames(1);  // 0.1 of 0.4
  anim->SetBool("stop", true);
  Frames(2);  // 0.3
  EXPECT_EQ(anim->currentState(), "Loop") << "the condition alone is not enough mid-cycle";
  Frames(1);  // 0.4: the cycle ends
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateAndHoldsItsTarget) {
  for (const char* from : {"Idle", "Walk", "Once", "Loop"}) {
    SCOPED_TRACE(from);
    // From the second pass on, the animator is still in Hit with the parameter set. Clearing it
    // and calling Play without a frame between them gives each source state a clean start. For
    // Walk, its own way to Idle is open as well, since walk is false, and the Any transition must
    // win.
    anim->SetBool("hit", false);
    anim->Play(from);
    anim->SetBool("hit", true);
    Frames(1);
    EXPECT_EQ(anim->currentState(), "Hit");
  }
  // Held: the state keeps playing instead of restarting, and lower-priority Any transitions
  // (walk + once) are not tried while it holds.
  anim->SetBool("walk", true);
  anim->SetBool("once", true);
  Frames(5);
  EXPECT_EQ(anim->currentState(), "Hit");
  EXPECT_NEAR(anim->normalizedTime(), 0.5, 1e-4);
  // Two ways out open together: Hit -> Idle because hit is false, and Any -> Walk because walk and
  // once are both set. The Any transition is the one taken.
  anim->SetBool("hit", false);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Walk") << "the next Any transition now applies";
}

TEST_F(AnimatorTest, PlayStartsTheNamedStateAtOnceFromItsStart) {
  anim->Play("Spin");
  Frames(2);
  // Playing the state that is already current restarts it: 0.4 drops back to 0.
  anim->Play("Spin");
  EXPECT_EQ(anim->currentState(), "Spin");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0);
  anim->SetBool("fade", true);  // no Spin -> Fade transition: Play ends nothing it should not
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Spin");
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
  sd::LogCapture log(sd::LogLevel::Warning);
  anim->Play("Spin");
  // Three rounds repeat the same two mistakes, yet each kind of call logs one line. The GetBool
  // after the loop adds the third, although SetBool has already warned about the same name.
  for (int i = 0; i < 3; ++i) {
    anim->SetBool("nope", true);
    anim->Play("Nowhere");
  }
  EXPECT_FALSE(anim->GetBool("nope"));
  EXPECT_EQ(anim->currentState(), "Spin");
  ASSERT_EQ(log.lines().size(), 3u) << "SetBool, Play and GetBool, once each";
  EXPECT_TRUE(log.contains("\"nope\""));
  EXPECT_TRUE(log.contains("\"Nowhere\""));
  EXPECT_TRUE(log.contains("root/body/model"));
}

TEST_F(AnimatorTest, PlaybackSpeedScalesClipTime) {
  struct Case {
    const char* state;
    float speed;
    float expected;  // normalised time after 0.2 s
  } cases[] = {{"Idle", 1, 0.2f}, {"Idle", 2, 0.4f}, {"Idle", 0.5f, 0.1f},
               {"Idle", 0, 0},    {"Fast", 1, 0.4f}, {"Fast", 1.5f, 0.6f}};
  // The animator's speed multiplies the state's own. Fast has speed 2, so at 1.5 it runs 0.2 s *
  // 1.5 * 2 = 0.6 of its 1 s clip.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.state << " x" << c.speed);
    anim->Play(c.state);
    anim->speed = c.speed;
    Frames(2);
    EXPECT_NEAR(anim->normalizedTime(), c.expected, 1e-4);
  }
  anim->speed = 2;
  anim->SetBool("once", true);
  // The loop ended in Fast, which has no transition to Once, so the test goes back to Idle first.
  anim->Play("Idle");
  Frames(1);
  anim->SetBool("once", false);
  // Clip time goes 0.2, 0.4, 0.6 and never lands on 0.5, so the exit must trigger on passing the
  // end, not on hitting it.
  Frames(3);  // 0.3 s at double speed passes the 0.5 s clip
  EXPECT_EQ(anim->currentState(), "Idle");
}

// Four frames of 0.1 s at half scale give 0.2 s of clip time.
TEST_F(AnimatorTest, GameTimeScaleSlowsTheAnimator) {
  sd::Time::setTimeScale(0.5f);
  anim->Play("Idle");
  Frames(4);
  EXPECT_NEAR(anim->normalizedTime(), 0.2, 1e-4);
}

TEST_F(AnimatorTest, DisabledAnimatorFreezesPoseTransitionsAndEvents) {
  anim->Play("Spin");
  Frames(2);  // 0.2 s
  anim->setEnabled(false);
  // The parameter is stored while the animator is disabled, but the Any -> Hit transition it opens
  // is not taken.
  anim->SetBool("hit", true);
  Frames(10);
  EXPECT_EQ(anim->currentState(), "Spin");
  EXPECT_NEAR(anim->normalizedTime(), 0.4, 1e-4);
  EXPECT_TRUE(AnimEventProbe::calls.empty()) << "the Ping at 0.25 s was not reached while frozen";
  model->SetActive(false);
  anim->setEnabled(true);
  Frames(3);
  EXPECT_NEAR(anim->normalizedTime(), 0.4, 1e-4) << "an inactive object freezes too";
  model->SetActive(true);
  // hit has been true since the freeze; left set, the first live frame would go to Hit instead of
  // continuing Spin. That frame runs 0.2 -> 0.3 s and crosses the Ping at 0.25, heard by both
  // probes.
  anim->SetBool("hit", false);
  Frames(1);
  EXPECT_NEAR(anim->normalizedTime(), 0.6, 1e-4) << "resumes where it stopped";
  EXPECT_EQ(AnimEventProbe::calls.size(), 2u);
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingOnTheObjectAndItsParents) {
  anim->Play("Spin");
  Frames(2);
  EXPECT_TRUE(AnimEventProbe::calls.empty());
  Frames(1);  // 0.2 -> 0.3 crosses 0.25
  EXPECT_EQ(AnimEventProbe::calls, (std::vector<std::string>{"model:Ping", "root:Ping"}));
  Frames(1);
  EXPECT_EQ(AnimEventProbe::calls.size(), 2u);
  struct Case {
    float speed;
    int frames;
    size_t pings;
  } cases[] = {
      {1, 6, 1},   // 0.4 -> 1.0: the clip wraps at 0.5, crossing 0.75
      {3, 1, 1},   // 1.0 -> 1.3 crosses 1.25
      {10, 1, 2},  // 1.3 -> 2.3: two cycles in one step, 1.75 and 2.25
      {0, 5, 0},
  };
  // Each case goes on from the clip time where the previous one stopped, so their order matters.
  // Every crossing logs two calls, one from model and one from root; body has no probe.
  for (const Case& c : cases) {
    AnimEventProbe::calls.clear();
    anim->speed = c.speed;
    Frames(c.frames);
    EXPECT_EQ(AnimEventProbe::calls.size(), 2 * c.pings) << "speed " << c.speed;
  }
}

TEST_F(AnimatorTest, StartEventFiresWhenStateStartsAndEndEventOnceAtTheEnd) {
  anim->SetBool("once", true);
  Frames(1);  // enters Once
  anim->SetBool("once", false);
  // An event at time 0 waits for the first frame that advances the clip; the frame that enters the
  // state fires nothing.
  EXPECT_TRUE(AnimEventProbe::calls.empty());
  Frames(1);
  EXPECT_EQ(AnimEventProbe::calls, (std::vector<std::string>{"model:Start1", "root:Start1"}));
  // The fourth of these frames reaches 0.5 s, which both fires End1 and leaves for Idle. The
  // remaining six show that neither event repeats.
  Frames(10);
  EXPECT_EQ(AnimEventProbe::calls,
            (std::vector<std::string>{"model:Start1", "root:Start1", "model:End1", "root:End1"}));
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, EventWithNoReceiverWarnsOnce) {
  sd::World::Get().DestroyImmediate(model->GetComponent<AnimEventProbe>());
  sd::World::Get().DestroyImmediate(root->GetComponent<AnimEventProbe>());
  sd::LogCapture log(sd::LogLevel::Warning);
  anim->Play("Spin");
  // 1.2 s of a 0.5 s loop passes the event twice, at 0.25 and 0.75, but one warning is logged.
  Frames(12);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("\"Ping\""));
}

TEST_F(AnimatorTest, HandlerDestroyingTheAnimatedObjectEndsTheStep) {
  AnimEventProbe::killOnPing = true;
  anim->Play("Spin");
  Frames(3);
  // Model's handler runs first and destroys the object, so the event is not passed on to root.
  EXPECT_EQ(AnimEventProbe::calls, (std::vector<std::string>{"model:Ping"}));
  EXPECT_EQ(root->transform().GetChild(0)->childCount(), 0);
  // Further frames check that the world still steps after the animator was destroyed during its
  // own update.
  Frames(3);
}

TEST_F(AnimatorTest, CrossFadeExposesBothStatesAndItsWeight) {
  anim->SetBool("fade", true);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_EQ(anim->nextState(), "Fade");
  EXPECT_FLOAT_EQ(anim->blendWeight(), 0);
  Frames(1);
  EXPECT_NEAR(anim->blendWeight(), 0.5, 1e-4);
  EXPECT_NEAR(anim->nextNormalizedTime(), 0.1, 1e-4);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Fade");
  EXPECT_EQ(anim->nextState(), "");
  EXPECT_NEAR(anim->normalizedTime(), 0.2, 1e-4);
  // An Any transition during a fade ends the fade and leaves its target.
  anim->Play("Idle");
  // fade is still set, so one frame in Idle begins a new fade.
  Frames(1);
  ASSERT_EQ(anim->nextState(), "Fade");
  anim->SetBool("hit", true);
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Hit");
  EXPECT_EQ(anim->nextState(), "");
}

// A clone shares the controller object but none of the playback: the state and parameters set on
// the original do not carry over.
TEST_F(AnimatorTest, ClonesStartFromTheDefaultState) {
  anim->Play("Walk");
  anim->SetBool("walk", true);
  sd::GameObject* copy = sd::Instantiate(*root);
  auto* a = copy->GetComponentInChildren<sd::Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->controller(), controller);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_FALSE(a->GetBool("walk"));
}

}  // namespace
