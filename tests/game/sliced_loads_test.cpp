// The game's start as the web build runs it, loads cut into the shortest slices while the world
// waits, and asynchronous builds carried on between frames: the same world as loads in one go, on
// the first level and the last.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/StandardSystems.h"

namespace {

class SlicedLoads : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { sd::ResetAll(); }

  struct Run {
    std::string world;  // every root as a scene file, once the level is in and after a frame
    int slices = 0;
    int ahead = 0;  // shares built between frames
  };
  // Shares of an asynchronous build between two frames: none, one, or as many as it takes.
  enum class Ahead { kNone, kOne, kAll };
  // The start scene, which goes on to the level after the saved one by itself.
  static Run Play(int levelsDone, bool sliced, Ahead ahead = Ahead::kNone) {
    sd::FreshStart();
    sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
    if (levelsDone > 0) {  // a game played before
      sd::PlayerPrefs::SetInt("firstPlayGame", 1);
      sd::PlayerPrefs::SetInt("LevelMax", levelsDone);
    }
    std::string error;
    EXPECT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    auto* scenes = sd::World::Get().Find<sd::SceneSystem>();
    if (sliced) scenes->sliceMilliseconds = 1e-9;
    Run r;
    sd::SceneManager::LoadSceneAsync(0);
    for (int frame = 0; frame < 20000 && (scenes->busy() || sd::SceneManager::activeBuildIndex() < 1);
         ++frame) {
      if (scenes->busy()) {
        scenes->Continue();
        ++r.slices;
        continue;
      }
      if (ahead != Ahead::kNone)
        while (scenes->BuildAhead(1e-9) && ++r.ahead < 20000 && ahead == Ahead::kAll) {
        }
      sd::World::Get().Step(1.0 / 60);
    }
    EXPECT_FALSE(scenes->busy());
    EXPECT_EQ(sd::SceneManager::activeBuildIndex(), levelsDone + 1);
    r.world = sd::SceneWriter::Write(sd::World::Get().Roots()).dump();
    sd::World::Get().Step(1.0 / 60);
    r.world += sd::SceneWriter::Write(sd::World::Get().Roots()).dump();
    return r;
  }
};

TEST_P(SlicedLoads, GiveTheWorldOfLoadsInOneGo) {
  const Run whole = Play(GetParam(), false);
  const Run sliced = Play(GetParam(), true);
  EXPECT_EQ(whole.slices, 0);
  EXPECT_GT(sliced.slices, 100) << "the old scene destroyed and the level woken a little at a time";
  EXPECT_EQ(sliced.world, whole.world);
  for (Ahead ahead : {Ahead::kOne, Ahead::kAll}) {
    const Run between = Play(GetParam(), true, ahead);
    EXPECT_GT(between.ahead, 100) << "the start scene and the level built between frames";
    EXPECT_EQ(between.world, whole.world) << (ahead == Ahead::kOne ? "a share" : "all") << " between frames";
  }
}

INSTANTIATE_TEST_SUITE_P(FirstAndLast, SlicedLoads, ::testing::Values(0, 29));

}  // namespace
