#pragma once
// A prefab file as an asset: one template object built from the file, held outside every scene.
//
// Fields that name a prefab ("prefabs/deco/cap.json") resolve through the asset cache to the same
// template, so everything that names the file shares one object. The template keeps its own
// active flag but lives under an inactive holder that survives scene loads: it never wakes, never
// runs and is never drawn, and clones of it (Instantiate, the object pool) start as its copies
// would in a scene.
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

namespace sd {

class Prefab : public Asset {
 public:
  // The prefab file below the assets root.
  const std::string& file() const { return file_; }
  // The template object, built again when the world has been emptied since; null (with the
  // error logged) when the file no longer builds.
  GameObject* get();

  // Builds the template of `file`; empty with `error` set when the file does not build.
  static std::shared_ptr<Prefab> FromFile(const std::string& file, std::string& error);
  // The inactive object that holds every template (made on first use).
  static Transform& Holder();

 private:
  bool Build(std::string& error);
  std::string file_;
  Ref<GameObject> object_;
};

}  // namespace sd
