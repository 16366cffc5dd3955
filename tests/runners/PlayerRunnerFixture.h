/*
 * Lets a test play the player's runner one frame at a time in a small level built from JSON. A
 * test calls Load once, then Frame or Frames with the pointer up or down, or Enter to report a
 * trigger contact directly, and reads the outcome through the small accessors. Those follow the
 * game's singletons, so they need a successful Load first.
 */
#pragma once
// A level cut down to what the player's runner touches: a straight 100-unit course, the race
// manager with three respawn points, the level canvas, the sound service and the runner prefab
// as child 0 of the participants, with two stand-in AI runners after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/device/Handheld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/DontDestroy.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerForce.h"
#include "game/runners/playerScript.h"
#include "game/services/AudioManager.h"

class PlayerRunnerFixture : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  // Runs on both sides of a test. The time scale is set as well, so that a test which slowed or
  // stopped time leaves the next at normal speed.
  static void Clean() {
    sd::FreshStart();
    sd::Time::setTimeScale(1);
  }

  // Loads the level; `triggers` are course markers ([{"percent": p, "operations": [...]}]).
  void Load(const json& triggers = json::array(), bool started = true) {
    json scene = json::parse(R"({"objects": [
      {"name": "gamemanager", "components": [
         {"type": "gamemanager", "respawnPos": [0.1, 0.5, 0.8]},
         {"type": "AudioSource", "enabled": false, "playOnAwake": false}],
       "children": [{"name": "Crown"}]},
      {"name": "Sound", "components": [{"type": "AudioManager", "audioPlayer": "Sound/Player",
         "playerSounds": ["sfx/run_steps", "sfx/hurt"], "exfectSounds": ["sfx/click"]}],
       "children": [{"name": "Player", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
      {"name": "Canvas", "components": [
         {"type": "canvasmanager", "menuPanel": "Canvas/Menu", "uIPanel": "Canvas/HUD", "winPanel": "Canvas/Win",
          "failPanel": "Canvas/Fail"},
         {"type": "AudioSource", "playOnAwake": false}],
       "children": [{"name": "Menu"}, {"name": "HUD"}, {"name": "Win"}, {"name": "Fail"}]},
      {"name": "Course", "children": [{"name": "Path", "components": [
         {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 100]]}]}]},
      {"name": "partcipants", "children": [
         {"prefab": "prefabs/runner_player.json", "name": "Player", "set": {":SplineFollower.spline": "Course/Path"}},
         {"name": "AI1", "tag": "AI"}, {"name": "AI2", "tag": "AI"}]}
    ]})");
    // Reaches the SplinePath by position: object 3 is the course and its first child the path.
    // Moving objects about in the scene above would send the triggers elsewhere.
    scene["objects"][3]["children"][0]["components"][0]["triggers"] = triggers;
    auto r = sd::SceneLoader::LoadFromJson(scene, "player_level.json");
    ASSERT_TRUE(r.ok) << r.message();
    Frame(false);  // first frames: Start everywhere
    // Set after the first frame, so the caller's choice stands over anything written to the flag
    // while the components start.
    gm().gameStart = started;
  }

  // The pointer state goes in before the step, so the game can read it in this same frame. Steps
  // are a fixed 1/60 s, so 60 calls advance the world by one second.
  static void Frame(bool down) {
    sd::Input::SetPointerDown(down);
    sd::World::Get().Step(1.0 / 60);
  }
  static void Frames(int n, bool down) {
    for (int i = 0; i < n; ++i) Frame(down);
  }

  static playerScript& P() { return *playerScript::Instacne; }
  static gamemanager& gm() { return *gamemanager::Instance; }
  static sd::SplineFollower& follower() { return *P().GetComponent<sd::SplineFollower>(); }
  // The animator sits two levels down, on the first child of the runner's first child, so this
  // depends on the order of children in the prefab.
  static sd::Animator& anim() {
    return *P().transform().GetChild(0)->GetChild(0)->gameObject().GetComponent<sd::Animator>();
  }
  static bool Param(const char* name) { return anim().GetBool(name); }
  static bool DustShown() { return P().transform().GetChild(1)->gameObject().activeSelf(); }
  static bool Active(const char* path) { return sd::World::Get().Find(path, true)->activeSelf(); }
  static sd::AudioSource& playerSound() { return *AudioManager::Instance->audioPlayer; }

  // A trigger volume far from the course, for calling the runner's trigger entry directly.
  static sd::Collider& Volume(const std::string& name, const std::string& tag) {
    sd::GameObject* go = sd::World::Get().CreateObject(name);
    go->tag = tag;
    go->transform().setPosition({0, -500, 0});
    auto* box = go->AddComponent<sd::BoxCollider>();
    box->setIsTrigger(true);
    return *box;
  }
  // No physics step is needed: the handler runs at once, with a new volume each time, so a test
  // picks the exact moment of contact.
  static void Enter(const std::string& name, const std::string& tag) {
    P().OnTriggerEnter(Volume(name, tag));
  }
};
