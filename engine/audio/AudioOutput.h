#pragma once
// Where sound goes. The audio sources keep their own playing state and positions (that is what
// isPlaying reports, on every backend); an output only turns voices into sound:
//   - OpenALOutput: a real device (OpenAL Soft on the desktop, the browser's through emscripten),
//     in a backend of its own (engine/audio/openal) that only the programs with sound link;
//   - SilentOutput: no sound at all, for machines without sound hardware and the simulator.
// The program chooses the output at start-up (Audio::Choose: SD_AUDIO=silent forces silence;
// otherwise the device is opened, and if that fails the game carries on silently and logs one line
// saying so) and hands it to the audio system it installs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sd {

class AudioClip;

struct VoiceSettings {
  float gain = 1;   // 0..1, the source's volume times the one-shot's scale
  float pitch = 1;  // playback rate
  bool loop = false;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string_view name() const = 0;
  // Voice ids are chosen by the caller and unique for the program's life.
  virtual void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& s) = 0;
  virtual void Update(int voice, const VoiceSettings& s) = 0;
  virtual void Stop(int voice) = 0;
  // The listener's overall gain.
  virtual void SetMasterGain(float /*gain*/) {}
};

class SilentOutput final : public AudioOutput {
 public:
  std::string_view name() const override { return "silent"; }
  void Start(int, const std::shared_ptr<const AudioClip>&, const VoiceSettings&) override {}
  void Update(int, const VoiceSettings&) override {}
  void Stop(int) override {}
};

class Audio {
 public:
  // The installed audio system's output; a silent one when there is none.
  static AudioOutput& Output();

  using DeviceOpener = std::function<std::unique_ptr<AudioOutput>(std::string& error)>;
  // The choice itself: `setting` is the value of SD_AUDIO (may be null); "silent" never opens a
  // device. A device that cannot be opened gives a silent output and one log line.
  static std::unique_ptr<AudioOutput> Choose(const char* setting, const DeviceOpener& openDevice);
};

}  // namespace sd
