/*
 * Builds a race scene as JSON and supplies the gtest fixture that loads it, steps it and reaches
 * into it. RaceScene puts the player and the AI runners under one container and makes a matching
 * progress bar for each; Load starts the engine afresh and passes the result to the scene loader.
 * The accessors then pick a runner by its child index, 0 for the player and i for "AI" plus i.
 * They dereference what they find, so they need a loaded race.
 */
#pragma once
// A small race for the runner tests: a straight course spline along +Z that hands the runners over
// to the finish stretch at its end, a floor, a podium volume tagged "climb", the race manager, the
// canvas with one progress bar per runner, and the persistent root with the look-ahead mask.
// The AI runners come from the AI runner prefab; the player's runner is built the same way with the
// player's components.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/device/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/DontDestroy.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerForce.h"
#include "game/services/AudioManager.h"

namespace race_fixture {

using nlohmann::json;

// Runners sit on layer 8; the crouch-zone ray leaves them out.
constexpr int kRunnerLayer = 8;
constexpr float kCourseEnd = 30;  // the spline runs from z = 0 to here
// Ten units past the end of the spline, the stretch that runners cover by physics instead of by
// the follower.
constexpr float kPodiumZ = 40;

inline json PlayerParts() {
  // The names and nesting here are a contract with the fixture, which looks up "Body/Model" and
  // "Body/Model/BodyCollider". The collider starts as a trigger; the finale tests expect it to be
  // solid once the runner enters the finish stretch.
  json model = {
      {"name", "Model"},
      {"components", {{{"type", "Animator"}, {"controller", "runner"}}}},
      {"children",
       {{{"name", "BodyCollider"},
         {"layer", kRunnerLayer},
         {"components",
          {{{"type", "CapsuleCollider"},
            {"isTrigger", true},
            {"radius", 0.35},
            {"height", 2},
            {"center", {0, 1, 0}}}}}},
        {{"name", "Mesh"}, {"components", {{{"type", "SkinnedMeshRenderer"}, {"mesh", "mesh/capsule"}}}}}}}};
  // Order matters: Body is child 0 and Dust child 1, and DustShown reads child 1 by index. The
  // PosSkin paths start at the scene root, so they hold only while the runner is called "Player"
  // and sits under "partcipants".
  return json::array({{{"name", "Body"},
                       {"components",
                        {{{"type", "PosSkin"},
                          {"posSkin", "partcipants/Player/Body/PosSkin"},
                          {"posSkinBonus", "partcipants/Player/Body/PosSkin"},
                          {"posCrow", "partcipants/Player/Body/PosCrow"}}}},
                       {"children",
                        {model,
                         {{"name", "PosSkin"}, {"position", {0, 2, 0}}},
                         {{"name", "PosCrow"}, {"position", {0, 2.2, 0}}}}}},
                      {{"name", "Dust"}, {"active", false}}});
}

// The body starts kinematic and playerForce disabled, because the course is run on the spline;
// FinishLine::EnterFinishStretch enables playerForce later. x is the lane, given as the first part
// of the follower's offset.
inline json PlayerRunner(float x) {
  return {{"name", "Player"},
          {"tag", "Player"},
          {"components",
           {{{"type", "Rigidbody"},
             {"isKinematic", true},
             {"mass", 1},
             {"drag", 30},
             {"constraints", "FreezeRotation"}},
            {{"type", "SplineFollower"},
             {"spline", "Course/Path"},
             {"followSpeed", 10},
             {"follow", false},
             {"offset", {x, 0}}},
            {{"type", "playerScript"}},
            {{"type", "playerForce"}, {"enabled", false}},
            {{"type", "FinishLine"}}}},
          {"children", PlayerParts()}};
}

// The "set" entries override values of the prefab's own SplineFollower. The lane x is written
// twice, as the position and as the follower's offset, so that both put the runner in the same
// lane.
inline json AiRunner(const std::string& name, float x) {
  return {{"prefab", "prefabs/runner_ai.json"},
          {"name", name},
          {"position", {x, 0, 0}},
          {"set", {{":SplineFollower.spline", "Course/Path"}, {":SplineFollower.offset", {x, 0}}}}};
}

struct RaceOptions {
  int ai = 3;
  json triggers = json::array();  // position triggers of the course path
};

inline json RaceScene(const RaceOptions& o) {
  json names = json::array();
  for (int i = 0; i < 12; ++i) names.push_back(fmt::format("N{}", i));
  // The player goes in first, which is what makes it index 0 for Runner and the other accessors.
  json runners = json::array({PlayerRunner(0)});
  json bars = json::array();
  // Called once per runner in container order, so bar i belongs to runner i; the standings test
  // counts on this starting order. The name takes the size before the push, giving Bar0, Bar1 and
  // so on. `runner` must equal the runner's object name, since it ends the path to it.
  auto bar = [&](const std::string& runner, bool isPlayer) {
    bars.push_back({{"name", "Bar" + std::to_string(bars.size())},
                    {"components",
                     {{{"type", "Slider"}},
                      {{"type", "SliderScript"},
                       {"PlatformA", "Start"},
                       {"PlatformB", "Finish"},
                       {"Player", "partcipants/" + runner},
                       {"isPlayer", isPlayer}}}}});
  };
  bar("Player", true);
  for (int i = 1; i <= o.ai; ++i) {
    const std::string name = "AI" + std::to_string(i);
    // Lanes are 1.5 apart beside the player's lane at 0: AI1 runs at 1.5, AI2 at 3 and AI3 at 4.5.
    runners.push_back(AiRunner(name, 1.5f * static_cast<float>(i)));
    bar(name, false);
  }
  // Every layer bit stays set except these two; for the runners that clears bit 8, the value 256.
  const int mask = ~((1 << sd::Physics::IgnoreRaycastLayer) | (1 << kRunnerLayer));
  // The floor is 1 high with its centre at -0.5, so its top lies at y = 0, and it reaches from z =
  // -30 to 70, under the course and the podium alike. The podium trigger spans z = 39.5 to 40.5
  // and x = -20 to 20, so it meets a runner in whichever lane it arrives.
  return {{"objects",
           {{{"name", "gamemanager"},
             {"components",
              {{{"type", "gamemanager"},
                {"randomNames", names},
                {"respawnPos", {0.0, 0.25, 0.5}},
                {"popEffects", "Pop"}}}},
             {"children", {{{"name", "Crown"}}}}},
            {{"name", "Pop"}},
            {{"name", "Root"}, {"components", {{{"type", "DontDestroy"}, {"maskEnemy", mask}}}}},
            {{"name", "Course"},
             {"children",
              {{{"name", "Path"},
                {"components",
                 {{{"type", "SplinePath"},
                   {"points", {{0, 0, 0}, {0, 0, kCourseEnd / 2}, {0, 0, kCourseEnd}}},
                   {"triggers", o.triggers},
                   {"endOperation", "EnterFinishStretch"}}}}}}}},
            {{"name", "Floor"},
             {"position", {0, -0.5, 20}},
             {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 100}}}}}},
            {{"name", "Podium"},
             {"tag", "climb"},
             {"position", {0, 1, kPodiumZ}},
             {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {40, 2, 1}}}}}},
            {{"name", "Start"}, {"position", {0, 0, 0}}},
            {{"name", "Finish"}, {"position", {0, 0, kPodiumZ}}},
            {{"name", "partcipants"}, {"children", runners}},
            {{"name", "Canvas"},
             {"components",
              {{{"type", "canvasmanager"},
                {"menuPanel", "Canvas/Menu"},
                {"uIPanel", "Canvas/HUD"},
                {"winPanel", "Canvas/Win"},
                {"failPanel", "Canvas/Fail"},
                {"distanceMeter", "Canvas/HUD/Bars"}}}},
             {"children",
              {{{"name", "Menu"}},
               {{"name", "HUD"}, {"children", {{{"name", "Bars"}, {"children", bars}}}}},
               {{"name", "Win"}},
               {{"name", "Fail"}}}}}}}};
}

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // A fresh start: each case of a table loads its own race.
  static void Fresh() {
    sd::FreshStart();
    // A fixed seed gives each race the same random sequence, so results repeat from run to run.
    sd::Random::InitState(7);
  }
  void TearDown() override { sd::ResetAll(); }

  void Load(const RaceOptions& o = {}) {
    // Starting afresh again lets one test load several races in turn. Whatever a test sets up by
    // hand therefore belongs after Load.
    Fresh();
    auto r = sd::SceneLoader::LoadFromJson(RaceScene(o), "race.json");
    ASSERT_TRUE(r.ok) << r.message();
  }
  static void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(dt);
  }
  // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
  // one: 1.3 s gives 78 frames.
  static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  static gamemanager& gm() { return *gamemanager::Instance; }
  static canvasmanager& canvas() { return *canvasmanager::Instance; }
  static sd::GameObject& Runner(int index) {
    // The index is the place in the container, not the rank in the race, so it keeps meaning the
    // same runner when the standings change.
    return sd::World::Get().Find("partcipants", true)->transform().GetChild(index)->gameObject();
  }
  static enemyscript& Ai(int index) { return *Runner(index).GetComponent<enemyscript>(); }
  static enemyforce& AiForce(int index) { return *Runner(index).GetComponent<enemyforce>(); }
  static playerForce& PlayerForce() { return *Runner(0).GetComponent<playerForce>(); }
  static sd::SplineFollower& Follower(int index) { return *Runner(index).GetComponent<sd::SplineFollower>(); }
  static sd::Rigidbody& Body(int index) { return *Runner(index).GetComponent<sd::Rigidbody>(); }
  static sd::Animator& Anim(int index) {
    // Used for AI runners too, so their prefab has to keep the same "Body/Model" path as
    // PlayerParts.
    return *Runner(index).transform().Find("Body/Model")->gameObject().GetComponent<sd::Animator>();
  }
  static sd::Collider& BodyCollider(int index) {
    return *Runner(index)
                .transform()
                .Find("Body/Model/BodyCollider")
                ->gameObject()
                .GetComponent<sd::Collider>();
  }
  static bool DustShown(int index) {
    return Runner(index).transform().GetChild(1)->gameObject().activeSelf();
  }
  static double Z(int index) { return Runner(index).transform().position().z; }

  // A static box; `tag` "enemy" makes it a hazard for the look-ahead.
  static sd::GameObject* Box(const std::string& name, const std::string& tag, const sd::Vector3& pos,
                             const sd::Vector3& size = sd::Vector3(1), bool trigger = false) {
    // With the default size the box is a unit cube around `pos`: at x = 3 it covers 2.5 to 3.5,
    // which blocks the lane of AI2 and leaves those at 1.5 and 4.5 open.
    sd::GameObject* go = sd::World::Get().CreateObject(name);
    go->tag = tag;
    go->transform().setPosition(pos);
    auto* box = go->AddComponent<sd::BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(trigger);
    return go;
  }
};

}  // namespace race_fixture
