/*
 * Checks how animator controllers are loaded from JSON and how the shipped runner controller
 * behaves. The loading tests damage a minimal valid document and look for the error text, or load
 * a controller through a scene's Animator field. The shipped controllers are then searched for the
 * names they must declare. Last, a fixture puts the runner controller on a small object tree, sets
 * parameters, steps the world at 60 frames a second and compares the state reached. A probe on the
 * root receives the jump clip's events and changes parameters in return.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"

namespace {

using nlohmann::json;

// The smallest valid controller; each error case below changes one part of it.
json Base() {
  // The error cases address this layout by position: state 1 is Run, 0.5 s long, and transition 0
  // is Idle -> Run with one condition. Reordering entries here would redirect their pointers.
  return json::parse(R"({
    "parameters": {"run": false},
    "defaultState": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Run", "length": 0.5, "loop": true}],
    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "run", "value": true}]}]
  })");
}

TEST(AnimatorControllerLoad, InvalidDataIsAnErrorNamingFileAndPlace) {
  struct Case {
    const char* what;
    const char* pointer;  // JSON pointer of the value to replace
    json value;
    const char* message;  // expected in the error, after "bad.json: "
  } cases[] = {
      {"unknown target state", "/transitions/0/to", "Rnu",
       "transition 0 (Idle -> Rnu): unknown state \"Rnu\""},
      {"unknown source state", "/transitions/0/from", "Nowhere", "unknown state \"Nowhere\""},
      {"unknown parameter", "/transitions/0/conditions/0/param", "walk",
       "transition 0 (Idle -> Run): unknown parameter \"walk\""},
      {"unknown default state", "/defaultState", "Sleep", "defaultState: unknown state \"Sleep\""},
      {"zero-length clip", "/states/1/length", 0, "state \"Run\": \"length\" must be more than 0"},
      {"duplicate state", "/states/1/name", "Idle", "state \"Idle\": a state of this name already exists"},
      {"misspelt key", "/transitions/0/exittime", true, "unknown key \"exittime\""},
      {"event past the clip's end", "/states/1/events", json::parse(R"([{"time": 0.7, "op": "X"}])"),
       "state \"Run\", event 0: time 0.7 is outside the clip"},
      {"non-bool default", "/parameters/run", 1, "parameter \"run\": default must be true or false"},
      {"immediate transition with no condition", "/transitions/0/conditions", json::array(),
       "immediate transition needs at least one condition"},
      {"no states", "/states", json::array(), "\"states\" must be a non-empty array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json data = Base();
    // Writing through the pointer replaces a value that is there and adds a key that is not.
    // "exittime" and the "events" list of Run come in that way; the event's 0.7 s then lies beyond
    // Run's 0.5 s.
    data[json::json_pointer(c.pointer)] = c.value;
    std::string error;
    auto controller = sd::AnimatorController::FromJson(data, "bad.json", error);
    // A failed load returns null and puts the reason in the error string, which begins with the
    // file name passed in.
    EXPECT_EQ(controller, nullptr);
    EXPECT_NE(error.find(std::string("bad.json: ")), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(AnimatorControllerLoad, EveryProblemIsReportedAtOnce) {
  json data = Base();
  // exitTime makes a transition without conditions legal, so the missing state "Gone" is the one
  // mistake in it. The second mistake sits in transition 0, and both must appear in the same error
  // string.
  data["transitions"].push_back({{"from", "Run"}, {"to", "Gone"}, {"exitTime", true}});
  data["transitions"][0]["conditions"][0]["param"] = "walk";
  std::string error;
  EXPECT_EQ(sd::AnimatorController::FromJson(data, "bad.json", error), nullptr);
  EXPECT_NE(error.find("unknown parameter \"walk\""), std::string::npos) << error;
  EXPECT_NE(error.find("transition 1 (Run -> Gone)"), std::string::npos) << error;
}

// An event operation nobody has registered gives a warning, not an error, and the controller still
// loads. The time 0.1 is inside Run's clip, so the name is the one thing to complain about.
TEST(AnimatorControllerLoad, EventOperationsNeedNotExistYet) {
  json data = Base();
  data["states"][1]["events"] = json::parse(R"([{"time": 0.1, "op": "NotWrittenYet"}])");
  sd::LogCapture log(sd::LogLevel::Warning);
  std::string error;
  EXPECT_NE(sd::AnimatorController::FromJson(data, "later.json", error), nullptr) << error;
  EXPECT_TRUE(log.contains("NotWrittenYet"));
}

TEST(AnimatorControllerLoad, SceneFieldNamesAControllerFileAndReportsItsErrors) {
  sd::FreshStart();
  // Drops assets cached by earlier tests, so that the controllers named below are looked up again.
  sd::Assets::ClearCache();
  // The field holds a bare name, which becomes the path anim/<name>.json. A file that cannot be
  // loaded is reported among the scene's own errors.
  auto bad = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
      {"name": "b", "components": [{"type": "Animator", "controller": "missing_controller"}]}]})"),
                                           "bad_scene");
  ASSERT_EQ(bad.errors.size(), 1u) << ::testing::PrintToString(bad.errors);
  EXPECT_NE(bad.errors[0].find("anim/missing_controller.json"), std::string::npos) << bad.errors[0];
  auto good = sd::SceneLoader::LoadFromJson(json::parse(R"({"objects": [
      {"name": "a", "components": [{"type": "Animator", "controller": "runner", "speed": 1.5}]}]})"),
                                            "good_scene");
  ASSERT_TRUE(good.ok) << good.message();
  auto* a = good.roots.at(0)->GetComponent<sd::Animator>();
  ASSERT_TRUE(a->controller());
  EXPECT_EQ(a->controller()->name, "runner");
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  EXPECT_EQ(a->currentState(), "Idle");
}

// The shipped controllers: every parameter the runners and the shop set exists, and the runner's
// state machine answers them as the game expects.
TEST(ShippedControllers, DeclareEveryParameterAndState) {
  // FindParameter and FindState return an index, with a negative one for an unknown name, so 0
  // counts as found.
  std::string error;
  auto runner = sd::AnimatorController::LoadFile("runner", error);
  ASSERT_TRUE(runner) << error;
  for (const char* p :
       {"run",  "stay",      "crouch", "crawl",  "ladder", "up",     "restart", "jump",  "die",
        "push", "ladderdie", "swim",   "loose",  "climb",  "dance",  "Win1",    "Win2",  "Win3",
        "Win4", "Win5",      "dance1", "dance2", "dance3", "dance4", "dance5",  "dance6"})
    EXPECT_GE(runner->FindParameter(p), 0) << p;
  auto shop = sd::AnimatorController::LoadFile("shop_preview", error);
  ASSERT_TRUE(shop) << error;
  for (const char* p : {"ModelShop", "exitdance"}) EXPECT_GE(shop->FindParameter(p), 0) << p;
  for (const char* s : {"ModelShop", "dance1", "dance6"}) EXPECT_GE(shop->FindState(s), 0) << s;
}

// Stands in for the runner's behaviour: its two jump events, as the game defines them.
class JumpEventsProbe : public sd::Behaviour {
  SD_COMPONENT(JumpEventsProbe)
 public:
  // Set by the fixture. The animator sits two levels below the probe's object, so it is not a
  // sibling component.
  sd::Ref<sd::Animator> anim;
  static inline std::vector<std::string> calls;
  void JumpStartAnim() {
    calls.push_back("JumpStartAnim");
    anim->SetBool("jump", true);
  }
  // Clearing jump lets the state machine leave the jump, and clearing run as well makes it land in
  // Idle instead of Run.
  void JumpEndAnim() {
    calls.push_back("JumpEndAnim");
    anim->SetBool("jump", false);
    anim->SetBool("run", false);
  }
};
SD_REGISTER_COMPONENT_BASE(JumpEventsProbe, sd::Behaviour)
void JumpEventsProbe::Register(sd::TypeBuilder<JumpEventsProbe>& t) {
  // The runner controller's jump clip calls these operations by name, so the strings must match
  // its events.
  t.op("JumpStartAnim", &JumpEventsProbe::JumpStartAnim).op("JumpEndAnim", &JumpEventsProbe::JumpEndAnim);
}

class RunnerControllerTest : public ::testing::Test {
 protected:
  // Builds Player / body / model with the animator on model and the probe on Player, so the clip's
  // events have to climb two parents to arrive. The probe's list is static and is emptied for each
  // test.
  void SetUp() override {
    sd::FreshStart();
    JumpEventsProbe::calls.clear();
    std::string error;
    auto controller = sd::Assets::Load<sd::AnimatorController>("runner", error);
    ASSERT_TRUE(controller) << error;
    root = sd::World::Get().CreateObject("Player");
    auto* holder = sd::World::Get().CreateObject("body", &root->transform());
    auto* model = sd::World::Get().CreateObject("model", &holder->transform());
    anim = model->AddComponent<sd::Animator>();
    anim->setController(controller);
    root->AddComponent<JumpEventsProbe>()->anim = anim;
  }
  void Set(std::initializer_list<std::pair<const char*, bool>> values) {
    for (auto& [name, value] : values) anim->SetBool(name, value);
  }
  void Seconds(double s) {
    // Adding 0.5 before the cut to int rounds to the nearest frame, so a product that falls just
    // under a whole number does not lose one. 0.3 s gives 18 frames.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) sd::World::Get().Step(1.0 / 60);
  }
  sd::GameObject* root = nullptr;
  sd::Animator* anim = nullptr;
};

TEST_F(RunnerControllerTest, ParametersLeadToTheirStates) {
  // A single animator runs through the whole table, so the rows form one story and cannot be
  // reordered or run alone. Each row lists just the parameters that change; the rest keep their
  // values. In "water", for example, run is still true from the row before, and swim has to win
  // over it.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> set;
    const char* state;
    double seconds = 1.5;  // a while, so a state held by its parameter is seen to stay
  } cases[] = {
      {"finger held", {{"run", true}}, "Run"},
      {"finger lifted", {{"run", false}}, "Idle"},
      {"ducking in a crouch zone", {{"restart", false}, {"crouch", true}}, "Crouch"},
      {"leaving the zone still lifted", {{"restart", true}}, "Idle"},
      {"crawl tunnel", {{"crawl", true}}, "Crawl"},
      {"hit in the tunnel", {{"crawl", false}, {"push", true}}, "Push"},
      {"respawned", {{"push", false}}, "Idle"},
      {"ladder", {{"ladder", true}}, "Ladder"},
      {"ladder top", {{"ladder", false}, {"up", true}}, "LadderUp", 0.3},
      {"over the top", {}, "Idle"},
      {"running off the ladder", {{"run", true}}, "Run"},
      {"water", {{"swim", true}}, "Swim"},
      {"treading water", {{"stay", true}}, "SwimStay"},
      {"hit in water", {{"die", true}}, "Die"},
      {"respawn from water", {{"die", false}, {"swim", false}, {"stay", false}, {"run", false}}, "Idle"},
      {"podium", {{"climb", true}}, "Climb"},
      {"AI dance", {{"dance", true}, {"Win1", true}}, "Win1"},
      {"worn dance wins over the generic one", {{"Win1", false}, {"dance3", true}}, "dance3"},
      {"lost", {{"loose", true}}, "Loose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& [name, value] : c.set) anim->SetBool(name, value);
    // The ladder top gets 0.3 s because LadderUp ends by itself: the next row sets nothing, waits
    // 1.5 s and expects Idle.
    Seconds(c.seconds);
    EXPECT_EQ(anim->currentState(), c.state);
  }
}

TEST_F(RunnerControllerTest, JumpClipFiresItsEventsAndLands) {
  Set({{"run", true}});
  // Lets the runner settle in Run, so that the jump starts from running and not from Idle.
  Seconds(0.5);
  Set({{"jump", true}});
  // Long enough for the start event, but short of the clip's end, so JumpEndAnim must not be in
  // the list yet.
  Seconds(0.2);
  EXPECT_EQ(anim->currentState(), "Jump");
  EXPECT_EQ(JumpEventsProbe::calls, (std::vector<std::string>{"JumpStartAnim"}));
  Seconds(1.5);
  // Each event appears exactly once although 1.7 s have passed since the jump was set: JumpEndAnim
  // has cleared the parameter, so the jump does not start over.
  EXPECT_EQ(JumpEventsProbe::calls, (std::vector<std::string>{"JumpStartAnim", "JumpEndAnim"}));
  EXPECT_EQ(anim->currentState(), "Idle") << "JumpEndAnim clears run";
}

}  // namespace
