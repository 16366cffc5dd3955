/*
 * Picks the output at start-up and finds the installed one later, with silence as the fallback in
 * both cases, so callers always get a usable output.
 */
#include "engine/audio/AudioOutput.h"

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace sd {

std::unique_ptr<AudioOutput> Audio::Choose(const char* setting, const DeviceOpener& openDevice) {
  // Null is tested first, as a string_view can't be made from it.
  if (setting && std::string_view(setting) == "silent") {
    Log::Info("====> audio: silent (SD_AUDIO=silent)");
    return std::make_unique<SilentOutput>();
  }
  std::string error;
  // A null device means failure; only then is `error` read.
  if (auto device = openDevice(error)) return device;
  Log::Warning("====> audio: no sound device ({}); playing silently",
               error.empty() ? "unknown error" : error);
  return std::make_unique<SilentOutput>();
}

AudioOutput& Audio::Output() {
  if (auto* s = World::Get().Find<AudioSystem>()) return s->output();
  static SilentOutput none;  // no audio system installed: sources keep their state, nothing sounds
  return none;
}

}  // namespace sd
