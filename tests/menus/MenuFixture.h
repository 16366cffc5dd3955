#pragma once
// The persistent root as the start scene places it, with the sound service and a fresh store, and
// helpers to reach its panels and drive frames.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/common/Boot.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/StartScene.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

namespace menus_test {

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::FreshStart();
    sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
  }
  void TearDown() override { sd::ResetAll(); }

  // The advert stand-in with every load filled after `latency` seconds; shown adverts close by
  // themselves after a second.
  void InstallAds(double latency = 0.1) {
    sd::ads::Settings s;
    s.appId = "test-app";
    s.interstitialUnit = "test-inter";
    s.rewardedUnit = "test-video";
    s.fillRate = 1;
    s.loadLatency = latency;
    s.duration = 1;
    sd::boot::InstallAdverts(s, sd::ads::Options{1, true});
  }

  // The sound service of the start scene, then the root from its prefab; `firstRun` runs the
  // first-run initialisation first, as the start scene's loader does. One frame runs the root's
  // first-frame work (the shop and the worn items).
  void MakeRoot(bool firstRun = true) {
    if (firstRun) DataCache::ActiveData();
    auto sound = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(R"({"objects": [
      {"name": "Sound", "components": [{"type": "AudioManager", "audioPlayer": "Sound/Player",
        "audioBackGround": "Sound/BackGround", "audioInGame": "Sound/InGame", "audioFX": "Sound/FX",
        "playerSounds": ["sfx/run_steps", "sfx/hurt"], "exfectSounds": ["sfx/click"]}],
       "children": [{"name": "Player", "components": [{"type": "AudioSource", "loop": true}]},
                    {"name": "BackGround", "components": [{"type": "AudioSource", "clip": "music/background", "loop": true}]},
                    {"name": "InGame", "components": [{"type": "AudioSource", "clip": "music/ingame", "loop": true}]},
                    {"name": "FX", "components": [{"type": "AudioSource"}]}]}]})"));
    ASSERT_TRUE(sound.ok) << sound.message();
    auto r = sd::SceneLoader::InstantiatePrefab(StartScene::kRootPrefab);
    ASSERT_TRUE(r.ok) << r.message();
    Frame();
    ASSERT_TRUE(DontDestroy::Instance);
  }

  DontDestroy& root() { return *DontDestroy::Instance; }
  AudioManager& sound() { return *AudioManager::Instance; }

  void Frame(double dt = 1.0 / 60) { sd::World::Get().Step(dt); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // A user's click on the button at that path; false when it is not clickable.
  bool Click(const std::string& path) {
    sd::GameObject* go = sd::World::Get().Find(path);
    auto* b = go ? go->GetComponent<sd::Button>() : nullptr;
    return b && sd::World::Get().Find<sd::EventSystem>()->Click(*b);
  }
  bool Shown(const std::string& path) {
    sd::GameObject* go = sd::World::Get().Find(path, true);
    return go && go->activeInHierarchy();
  }
};

}  // namespace menus_test
