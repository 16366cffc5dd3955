#pragma once
// Scene files: JSON descriptions of object trees, read into the world or written from it.
//
// {
//   "objects": [
//     { "name": "gamemanager", "id": "gm", "tag": "Untagged", "layer": 0, "active": true,
//       "position": [0, 0, 0], "rotation": {"euler": [0, 90, 0]}, "scale": [1, 1, 1],
//       "components": [ {"type": "gamemanager", "respawnPos": [0, 0.5], "popEffects": "Effects/Pop"} ],
//       "children": [ ... ] },
//     { "prefab": "prefabs/runner.json", "name": "Player", "position": [0, 0, 2],
//       "set": { ":playerScript.speed": 10, "Body/Model:Animator.speed": 1.2,
//                "Body/Hit:name": "3", "Body/Hit:position": [0, 1, 0] },
//       "add": { "Body/Hat": [ {"name": "Feather"} ] } }
//   ]
// }
//
// References are object paths from the scene's roots ("partcipants/Player") or ids ("#gm").
// Inside a prefab file, paths start at the prefab's root ("." is the root itself), and they resolve
// against the prefab's own names: an instance may rename its objects ("Path:name") without breaking
// them. An instance's "add" puts more objects under objects inside it (after their own children),
// and its "set" overrides: "Path:key" one of an object's own keys (name, tag, layer, active,
// position, rotation, scale), "Path:Type.field" a field of one of its components; both read
// references as the enclosing file does.
// A file with any error is refused whole, with messages naming the file, the object and the field.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace sd {

struct SceneLoadResult {
  bool ok = false;
  std::vector<std::string> errors;
  std::vector<GameObject*> roots;  // the new root objects, live and activated
  std::string message() const;     // every error, one a line
};

// Objects built from a file but not yet in the world.
struct BuiltScene {
  std::vector<std::unique_ptr<GameObject>> objects;  // parents before children
  std::vector<GameObject*> roots;
  std::vector<std::string> errors;
};

class SceneLoader {
 public:
  // Reads and builds; nothing touches the world.
  static BuiltScene Build(const std::string& file);
  static BuiltScene BuildFromJson(const nlohmann::json& doc, const std::string& file);
  // Hands built objects to the world and runs their Awake/OnEnable.
  static std::vector<GameObject*> Commit(BuiltScene built);
  // Build, then commit when there is no error.
  static SceneLoadResult Load(const std::string& file);
  static SceneLoadResult LoadFromJson(const nlohmann::json& doc, const std::string& file = "<memory>");
  // A prefab file instantiated on its own (tools, pools).
  static SceneLoadResult InstantiatePrefab(const std::string& file, Transform* parent = nullptr);
};

// A scene file built a few objects at a time, for loads spread over frames. Nothing touches the
// world until the built objects are committed.
class SceneBuildJob {
 public:
  // Reads the file; a file that cannot be read is a finished job whose result holds the error.
  explicit SceneBuildJob(const std::string& file);
  ~SceneBuildJob();
  SceneBuildJob(const SceneBuildJob&) = delete;
  SceneBuildJob& operator=(const SceneBuildJob&) = delete;

  // Builds the next root objects of the file, at least one, until about `objectBudget` objects were
  // made in this step; then, after the last, resolves the references. True once finished. A root
  // that is a prefab not read yet, whose file is larger than `readApartOver` bytes, has its file
  // read (and parsed) in a step of its own before the step that builds it: the same objects, over
  // more steps.
  static constexpr size_t kNeverApart = static_cast<size_t>(-1);
  bool Step(size_t objectBudget, size_t readApartOver = kNeverApart);

  // What one step of StepWithin may do: build about `objects` objects, for about `milliseconds`
  // at most (0: no limit of time), and parse any prefab file larger than `readApartOver` bytes
  // in a step of its own.
  struct Share {
    size_t objects = 24;
    double milliseconds = 0;
    size_t readApartOver = kNeverApart;
  };
  // Like Step, but a step may stop between any two objects, inside a root's tree: one large
  // tree is built over several steps. The references are resolved in a step of their own when
  // the last objects used up the share. The same objects and errors as a build in one go. A job
  // is stepped one way or the other, not both.
  bool StepWithin(const Share& share);
  // The share of the root objects built, 0 to 1.
  float progress() const;
  bool done() const;
  // The finished build (once done).
  BuiltScene Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class SceneWriter {
 public:
  // The given root objects and their subtrees as a scene document; references to objects outside
  // them are written as null.
  static nlohmann::json Write(const std::vector<GameObject*>& roots);
};

}  // namespace sd
