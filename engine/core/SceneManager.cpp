/*
 * Scene loads pass through a queue in SceneSystem: LoadScene and LoadSceneAsync only append an
 * entry, and EndFrame works on the front one. An entry goes from a build job to a built scene and
 * then to the switch, and it leaves the queue when the switch is done or the build has errors.
 * Errors are found before the old scene is touched, so a refused scene leaves the current one
 * running. With sliceMilliseconds above 0 the switch, and a plain load's build, run through
 * Continue while the world waits. LoadNow skips the queue. Settings, build list, active index and
 * observers sit in one shared Globals.
 */
#include "engine/core/SceneManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace sd {

namespace {
struct Globals {
  nlohmann::json settings = nlohmann::json::object();
  std::vector<std::string> build;
  int active = -1;
  std::function<void(int)> loaded;
  std::function<void(int, const std::string&)> failed;
};
Globals& g() {
  static Globals s;
  return s;
}
}  // namespace

// A switch to a built scene in slices: the old scene's roots destroyed one by one, then the new
// objects handed to the world and woken, in the order a switch in one go has.
struct SceneSystem::Switching {
  // Takes the list of old roots before the new objects are adopted, so the destroy loop can never
  // reach a root of the new scene.
  Switching(int i, BuiltScene b) : index(i), built(std::move(b)) {
    for (GameObject* root : World::Get().Roots()) old.emplace_back(root);
  }
  // True once done.
  bool Continue(const std::function<bool()>& enough) {
    // Each call resumes where the last one stopped: next walks the old roots, adopted marks the
    // one-time handover, and activation remembers which objects are still to be woken. The time is
    // checked after a piece of work, so even a spent slice moves the load forward.
    World& w = World::Get();
    while (next < old.size()) {
      GameObject* root = old[next++].get();
      // Slices lie between the listing and this point, so a root may already be gone when its turn
      // comes.
      if (!root || root->dontDestroyOnLoad()) continue;
      w.DestroyNow(root);
      if (enough()) return false;
    }
    // The flag keeps later slices from adopting again, since built.objects has been moved out by
    // then. The active index is set before the activation starts, so hooks of the new objects
    // already read the new index.
    if (!adopted) {
      adopted = true;
      g().active = index;
      activation = w.BeginActivation(w.Adopt(std::move(built.objects)));
      if (enough()) return false;
    }
    if (!w.ContinueActivation(activation, enough)) return false;
    // Reached only when the whole activation is over, so the observer is told once per switch.
    if (g().loaded) g().loaded(index);
    return true;
  }
  int index;
  BuiltScene built;
  std::vector<Ref<GameObject>> old;
  size_t next = 0;
  bool adopted = false;
  World::Activation activation;
};

void SceneSystem::Continue() {
  if (!busy()) return;
  Pending& p = pending.front();
  // The deadline covers the whole call, so build, handover and first wakings may share one slice
  // if time is left.
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(sliceMilliseconds);
  const std::function<bool()> enough = [until] { return std::chrono::steady_clock::now() >= until; };
  if (!p.built) {  // a plain load, built while the world waits
    if (!p.job) {
      p.job = std::make_shared<SceneBuildJob>(g().build[static_cast<size_t>(p.index)]);
      if (enough()) return;
    }
    // The object count is unlimited here, which leaves the time as the only bound on a step.
    if (!p.job->StepWithin({std::numeric_limits<size_t>::max(), sliceMilliseconds, readPrefabsApartOver}))
      return;
    p.built = p.job->Take();
    p.job.reset();
    if (!p.built->errors.empty()) {  // the current scene stays, as with a load in one go
      Fail(p.index, *p.built);
      pending.pop_front();
      return;
    }
    if (enough()) return;
  }
  // Moving out of the optional leaves it engaged, so p.built still tests true in later slices and
  // the build above is not started again.
  if (!p.switching) p.switching = std::make_shared<Switching>(p.index, std::move(*p.built));
  if (!p.switching->Continue(enough)) return;
  if (p.op) {
    p.op->progress_ = 1;
    p.op->done_ = true;
  }
  // Popped last: busy() reads the front entry, so the world is held until the switch has finished.
  pending.pop_front();
}

// The next share of the first load's asynchronous build; once built, it waits for its switch.
void SceneSystem::BuildShare(double milliseconds) {
  // Needs a front entry that has both a job and an op; the callers see to that.
  Pending& p = pending.front();
  // A job must be stepped in one way only. With slices both callers pass a positive time and get
  // StepWithin; without them only EndFrame comes here, with 0, and gets Step.
  const bool built = milliseconds > 0
                         ? p.job->StepWithin({objectsPerFrame, milliseconds, readPrefabsApartOver})
                         : p.job->Step(objectsPerFrame, readPrefabsApartOver);
  if (!built) {
    // Maps the job's 0 to 1 onto 0.1 to 0.9: half of the roots built gives 0.1 + 0.8 * 0.5 = 0.5.
    p.op->progress_ = 0.1f + 0.8f * p.job->progress();
    return;
  }
  p.built = p.job->Take();
  p.job.reset();
  p.stage = 1;
  p.op->progress_ = 0.9f;
  if (!p.built->errors.empty()) {
    Fail(p.index, *p.built);
    p.op->failed_ = true;
    p.op->done_ = true;
    pending.pop_front();
  }
}

// False for a plain load, for a build that is finished and waits for its switch, and once the
// world is held.
bool SceneSystem::building() const {
  if (pending.empty()) return false;
  const Pending& p = pending.front();
  return !p.holds && p.op && p.stage == 0;
}

bool SceneSystem::BuildAhead(double milliseconds) {
  if (sliceMilliseconds <= 0 || !building()) return false;
  // With no time to give, this only answers that a build is under way.
  if (milliseconds <= 0) return true;
  Pending& p = pending.front();
  if (!p.job) {  // reading the file is a share of its own, as at the end of a frame
    p.job = std::make_shared<SceneBuildJob>(g().build[static_cast<size_t>(p.index)]);
    return true;
  }
  BuildShare(std::min(milliseconds, sliceMilliseconds));
  // Asked afresh, because BuildShare may have finished the build or popped a refused entry, and p
  // would then no longer be valid.
  return building();
}

// Handles the front entry only, so loads run in the order of their requests, and a request made by
// a hook waits behind the current one.
void SceneSystem::EndFrame() {
  if (pending.empty()) return;
  Pending& p = pending.front();
  // A load the world should have waited for: a program that steps it anyway still gets it done.
  if (p.holds) {
    Continue();
    return;
  }
  const bool sliced = sliceMilliseconds > 0;
  if (!p.op) {
    if (sliced) {
      // From here busy() is true and the program calls Continue instead of stepping the world; the
      // first slice runs at once.
      p.holds = true;
      Continue();
      return;
    }
    std::string error;
    // The message can be dropped: LoadNow has already logged it and told the failed observer.
    SceneManager::LoadNow(p.index, error);
    pending.pop_front();
    return;
  }
  // Asynchronous: build a share of the objects each frame, then switch in a later frame. The
  // progress runs from 0.1 (requested) to 0.9 (built, waiting for the switch) and 1 (switched).
  if (p.stage == 0) {
    if (!p.job) {
      p.job = std::make_shared<SceneBuildJob>(g().build[static_cast<size_t>(p.index)]);
      if (sliced) return;  // reading the file was this frame's share
    }
    // Returns even when this share completes the build, so the switch comes in a later frame at
    // the earliest.
    BuildShare(sliceMilliseconds);
    return;
  }
  // The entry stays at the front while activation is withheld, so loads requested after it wait
  // too.
  if (!p.op->allowSceneActivation) return;
  if (sliced) {
    p.holds = true;
    Continue();
    return;
  }
  const std::shared_ptr<AsyncOperation> op = p.op;  // a hook of the switch may ask for another load
  Switch(p.index, std::move(*p.built));
  op->progress_ = 1;
  op->done_ = true;
  pending.pop_front();
}

// Only reports. The callers mark the op and remove the entry themselves.
void SceneSystem::Fail(int index, const BuiltScene& b) {
  std::string msg;
  for (auto& e : b.errors) msg += (msg.empty() ? "" : "\n") + e;
  Log::Error("scene {} refused:\n{}", index, msg);
  if (g().failed) g().failed(index, msg);
}

// The old roots go first, then the index changes, then Commit wakes the new objects, so their
// Awake runs without the old scene and sees the new index.
void SceneSystem::Switch(int index, BuiltScene built) {
  World& w = World::Get();
  for (GameObject* root : w.Roots())
    if (!root->dontDestroyOnLoad()) w.DestroyNow(root);
  g().active = index;
  SceneLoader::Commit(std::move(built));
  if (g().loaded) g().loaded(index);
}

// Replacing the whole struct also drops both observers, so they have to be set again after a
// reset.
SD_ON_RESET(SceneManager, ResetOrder::Engine, [] { g() = Globals{}; })

bool SceneManager::LoadSettings(const std::string& file, std::string& error) {
  auto doc = Assets::ReadJson(file, error);
  if (!doc) return false;
  if (!doc->is_object()) {
    error = file + ": expected an object";
    return false;
  }
  // Collected in a local list and stored only after every entry has passed, so a failure leaves
  // the former settings and build list in place. A file without buildScenes gives an empty list.
  std::vector<std::string> build;
  if (doc->contains("buildScenes")) {
    const auto& b = (*doc)["buildScenes"];
    if (!b.is_array()) {
      error = file + ": field 'buildScenes': expected a list of scene files";
      return false;
    }
    for (size_t i = 0; i < b.size(); ++i) {
      if (!b[i].is_string()) {
        error = file + ": field 'buildScenes[" + std::to_string(i) + "]': expected a scene file path";
        return false;
      }
      // An empty answer means the path is accepted; otherwise it is the reason, reported with the
      // entry's position, such as 'buildScenes[2]'.
      if (std::string why = Assets::ContentPathProblem(b[i].get<std::string>()); !why.empty()) {
        error = file + ": field 'buildScenes[" + std::to_string(i) + "]': refused: " + why;
        return false;
      }
      build.push_back(b[i].get<std::string>());
    }
  }
  g().settings = std::move(*doc);
  g().build = std::move(build);
  return true;
}

const nlohmann::json& SceneManager::settings() { return g().settings; }
void SceneManager::SetBuildList(std::vector<std::string> scenes) { g().build = std::move(scenes); }
const std::vector<std::string>& SceneManager::buildList() { return g().build; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(g().build.size()); }
int SceneManager::activeBuildIndex() { return g().active; }
void SceneManager::SetLoadedObserver(std::function<void(int)> fn) { g().loaded = std::move(fn); }
void SceneManager::SetFailedObserver(std::function<void(int, const std::string&)> fn) {
  g().failed = std::move(fn);
}

namespace {
// Does the reporting itself, so callers just stop. With 3 scenes in the list, 0 to 2 pass, while
// -1 and 3 are logged and told to the failed observer.
bool ValidIndex(int index) {
  if (index >= 0 && index < SceneManager::sceneCountInBuildSettings()) return true;
  const std::string msg = fmt::format("no scene with build index {} ({} in the build list)", index,
                                      SceneManager::sceneCountInBuildSettings());
  Log::Error("LoadScene: {}", msg);
  if (g().failed) g().failed(index, msg);
  return false;
}
}  // namespace

void SceneManager::LoadScene(int buildIndex) {
  if (!ValidIndex(buildIndex)) return;
  // The null op is what marks a plain load for EndFrame and building().
  if (auto* s = World::Get().Need<SceneSystem>())
    s->pending.push_back({buildIndex, nullptr, 0, std::nullopt});
}

// Never returns null. A refused request gives an op that is already done and failed, so code
// polling isDone() does not wait forever.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  if (!ValidIndex(buildIndex)) {
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  auto* s = World::Get().Need<SceneSystem>();
  if (!s) {
    op->failed_ = true;
    op->done_ = true;
    return op;
  }
  op->progress_ = 0.1f;
  s->pending.push_back({buildIndex, op, 0, std::nullopt});
  return op;
}

// Builds and switches before returning, leaving the pending queue alone. Loader errors are
// appended to whatever text error already holds, one a line.
bool SceneManager::LoadNow(int buildIndex, std::string& error) {
  if (!ValidIndex(buildIndex)) {
    error = "no scene with build index " + std::to_string(buildIndex);
    return false;
  }
  BuiltScene built = SceneLoader::Build(g().build[static_cast<size_t>(buildIndex)]);
  if (!built.errors.empty()) {
    for (auto& e : built.errors) error += (error.empty() ? "" : "\n") + e;
    SceneSystem::Fail(buildIndex, built);
    return false;
  }
  SceneSystem::Switch(buildIndex, std::move(built));
  return true;
}

}  // namespace sd
