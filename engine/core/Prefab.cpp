/*
 * Builds a prefab file's template under one shared inactive holder and keeps only weak references
 * to both. FromFile returns nothing if the first Build fails; later, get() repeats Build whenever
 * the template's reference reads empty, and Holder() remakes the holder in the same way.
 */
#include "engine/core/Prefab.h"

#include "engine/core/Log.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace sd {

namespace {
Ref<GameObject>& holder() {
  static Ref<GameObject> h;
  return h;
}

// Runs during static initialisation; the constant exists only so that the lambda is called.
[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Prefab>(
      [](const std::string& name, std::string& error) { return Prefab::FromFile(name, error); });
  return true;
}();
}  // namespace

SD_ON_RESET(PrefabHolder, ResetOrder::Engine, [] { holder().reset(); })

Transform& Prefab::Holder() {
  if (!holder()) {
    GameObject* h = World::Get().CreateObject("[prefab templates]");
    h->SetActive(false);
    World::Get().DontDestroyOnLoad(h);
    holder() = h;
  }
  return holder()->transform();
}

std::shared_ptr<Prefab> Prefab::FromFile(const std::string& file, std::string& error) {
  auto p = std::make_shared<Prefab>();
  p->file_ = file;
  if (!p->Build(error)) return nullptr;
  return p;
}

bool Prefab::Build(std::string& error) {
  SceneLoadResult r = SceneLoader::InstantiatePrefab(file_, &Holder());
  // A file that yields no root object also fails, since the template is the first root.
  if (!r.ok || r.roots.empty()) {
    error = "prefab \"" + file_ + "\": " + r.message();
    return false;
  }
  object_ = r.roots.front();
  return true;
}

GameObject* Prefab::get() {
  if (!object_) {
    std::string error;
    if (!Build(error)) Log::Error("{}", error);
  }
  return object_.get();
}

}  // namespace sd
