#pragma once
// Clips made by code instead of read from files: a program or the game registers a recipe under
// the clip's name (usually by static registration beside the recipe), and Assets::Load<AudioClip>
// then makes the clip on first use and caches it. An unknown name is an error that lists the
// registered ones.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace sd {

class ClipRecipes {
 public:
  // The clip's mono samples at `sampleRate`; the same every call.
  using Recipe = std::function<std::vector<float>()>;

  // A second recipe under a name already taken is refused with an error naming it.
  static void Add(const std::string& name, int sampleRate, Recipe recipe);
  // Registered names, sorted.
  static std::vector<std::string> Names();
  // A freshly made clip, or empty for an unknown name.
  static std::shared_ptr<AudioClip> Make(const std::string& name);
};

}  // namespace sd
