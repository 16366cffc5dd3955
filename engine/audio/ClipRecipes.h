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

  // Draws a clip of a length known beforehand into a silent buffer of that many samples.
  using Render = std::function<void(std::vector<float>& out)>;

  // A second recipe under a name already taken is refused with an error naming it.
  static void Add(const std::string& name, int sampleRate, Recipe recipe);
  // A recipe whose length is known before it runs: its clip is made at once and its samples when
  // first asked for, so a run that never plays the sound (a headless one) never pays for it.
  static void Add(const std::string& name, int sampleRate, size_t sampleCount, Render render);
  // Registered names, sorted.
  static std::vector<std::string> Names();
  // A freshly made clip, or empty for an unknown name.
  static std::shared_ptr<AudioClip> Make(const std::string& name);
};

}  // namespace sd
