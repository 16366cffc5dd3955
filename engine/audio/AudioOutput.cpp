#include "engine/audio/AudioOutput.h"

#include <string>

#include "engine/core/Log.h"

namespace sd {

namespace {
std::unique_ptr<AudioOutput>& Current() {
  static std::unique_ptr<AudioOutput> output;
  return output;
}
}  // namespace

std::unique_ptr<AudioOutput> Audio::Choose(const char* setting, const DeviceOpener& openDevice) {
  if (setting && std::string_view(setting) == "silent") {
    Log::Info("====> audio: silent (SD_AUDIO=silent)");
    return std::make_unique<SilentOutput>();
  }
  std::string error;
  if (auto device = openDevice(error)) return device;
  Log::Warning("====> audio: no sound device ({}); playing silently",
               error.empty() ? "unknown error" : error);
  return std::make_unique<SilentOutput>();
}

AudioOutput& Audio::Output() {
  auto& current = Current();
  if (!current) current = std::make_unique<SilentOutput>();
  return *current;
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
  Current() = output ? std::move(output) : std::make_unique<SilentOutput>();
}

}  // namespace sd
