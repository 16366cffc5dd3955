#pragma once
// Scenes by build index (0 the start scene, 1-30 the levels), from the build list in the settings
// file. A load requested during a frame happens at the end of that frame: objects marked to
// survive loads stay, every other object is destroyed, statics keep their values.
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/System.h"

namespace sd {

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  // While false, the load stops at 0.9 and the old scene stays.
  bool allowSceneActivation = true;

 private:
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  friend class SceneManager;
  friend class SceneSystem;
};

class SceneManager {
 public:
  // Reads the build list and the other settings from a JSON file below the assets root
  // (default "settings.json"). False with a message naming the file on failure.
  static bool LoadSettings(const std::string& file, std::string& error);
  static const nlohmann::json& settings();
  static void SetBuildList(std::vector<std::string> scenes);
  static const std::vector<std::string>& buildList();
  static int sceneCountInBuildSettings();

  // At the end of the current frame. An unknown index is logged, told to the failed observer, and
  // otherwise ignored: the current scene carries on.
  static void LoadScene(int buildIndex);
  // Over several frames, with progress; the switch happens at the end of a frame.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // At once (start-up, tools). False with the loader's message when the scene is refused; the
  // current scene then stays as it was.
  static bool LoadNow(int buildIndex, std::string& error);

  // Build index of the active scene; -1 before the first load.
  static int activeBuildIndex();

  // Observers for tools and the simulator.
  static void SetLoadedObserver(std::function<void(int buildIndex)> fn);
  static void SetFailedObserver(std::function<void(int buildIndex, const std::string& error)> fn);
};

// Carries out requested loads at the end of the frame. Install it in Phase::EndFrame; without it
// LoadScene and LoadSceneAsync refuse with one error (LoadNow needs no system).
class SceneSystem : public System {
 public:
  static constexpr std::string_view kName = "scene loading";
  struct Switching;
  struct Pending {
    int index = -1;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
    int stage = 0;
    std::optional<BuiltScene> built;
    std::shared_ptr<SceneBuildJob> job;  // an asynchronous build in progress
    bool holds = false;                  // the world waits for it (see sliceMilliseconds)
    std::shared_ptr<Switching> switching;
  };
  // How many objects an asynchronous load builds in one frame (at least one root object with all
  // its children); a program that must keep its frames short may ask for fewer.
  static constexpr size_t kAsyncObjectsPerFrame = 24;
  size_t objectsPerFrame = kAsyncObjectsPerFrame;
  // Root prefabs whose file is larger than this are read in a frame of their own
  // (SceneBuildJob::Step); by default none.
  size_t readPrefabsApartOver = SceneBuildJob::kNeverApart;
  // Above 0, a load's work is cut into slices of about this many milliseconds (a program whose
  // frames must stay short, the web build's): an asynchronous load's build may stop inside an
  // object tree; a plain load's build, and the switch of any load to its new scene (the old
  // objects destroyed, the new ones woken), run in slices while the world waits. busy() then says
  // so, and the program calls Continue() in its frames instead of stepping the world, until it is
  // done: for the game the load still happens between two of its frames. 0: in one go.
  double sliceMilliseconds = 0;
  // Loads waiting, the first under way. A deque: a hook run by a load may ask for another.
  std::deque<Pending> pending;

  bool busy() const { return !pending.empty() && pending.front().holds; }
  // The next slice of the load the world waits for.
  void Continue();
  // With slices, between two frames (a program with time to spare before its next frame): the
  // next share of an asynchronous load's build, as the end of a frame builds one but in no more
  // than about `milliseconds` (at most a slice), even before the world's first frame. True while
  // that build goes on; its switch still comes at the end of a frame.
  bool BuildAhead(double milliseconds);
  // An asynchronous load's build under way, which BuildAhead would carry on.
  bool building() const;
  void EndFrame() override;
  static void Fail(int index, const BuiltScene& b);
  static void Switch(int index, BuiltScene built);

 private:
  void BuildShare(double milliseconds);
};

}  // namespace sd
