#pragma once
// The game's sounds, synthesised by code and available as AudioClip assets by name:
//   "sfx/run_steps"     running steps, a loop
//   "sfx/hurt"          the runner is hit
//   "sfx/click"         a button click
//   "music/background"  menu music, a loop
//   "music/ingame"      race music, a loop
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace sd {

class GameClips {
 public:
  static constexpr int kSampleRate = 22050;
  static const std::vector<std::string>& Names();
  // A freshly made clip, or empty for an unknown name; its samples are synthesised when first
  // asked for. Assets::Load<AudioClip> caches these.
  static std::shared_ptr<AudioClip> Make(const std::string& name);
};

}  // namespace sd
