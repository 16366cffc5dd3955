#pragma once
// The game's sounds, synthesised by code and registered as clip recipes, so that they are AudioClip
// assets by name:
//   "sfx/run_steps"     running steps, a loop
//   "sfx/hurt"          the runner is hit
//   "sfx/click"         a button click
//   "sfx/coin"          a coin counted onto the balance
//   "sfx/beep", "sfx/go" the countdown's numbers and its GO
//   "sfx/win_jingle"    a won round
//   "sfx/cheer"         the crowd at the finish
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
  // The names above, sorted.
  static const std::vector<std::string>& Names();
  // A freshly made clip, or empty for a name that is not one of the game's; its samples are
  // synthesised when first asked for.
  static std::shared_ptr<AudioClip> Make(const std::string& name);
};

}  // namespace sd
