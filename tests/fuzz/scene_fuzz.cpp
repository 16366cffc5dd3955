// The scene and prefab loader on hostile files: every input is refused with messages or built,
// committed and stepped, without a crash, a sanitizer report or a hang.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sd::FreshStart();
  sdfuzz::Serve(sdfuzz::SplitFiles(std::string(reinterpret_cast<const char*>(data), size)));
  sd::BuiltScene built = sd::SceneLoader::Build("level.json");
  if (built.errors.empty()) {
    sd::SceneLoader::Commit(std::move(built));
    for (int i = 0; i < 3; ++i) sd::World::Get().Step(1.0 / 60.0);
  } else {
    for (const std::string& e : built.errors)
      if (e.empty()) __builtin_trap();  // every message says something
  }
  sd::ResetAll();
  return 0;
}
