#pragma once
// Sound through OpenAL: one AL source per voice, one AL buffer per clip. No OpenAL header is
// needed to use it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace sd {

class OpenALOutput final : public AudioOutput {
 public:
  // The system's default device; empty with `error` set when there is none.
  static std::unique_ptr<OpenALOutput> OpenDefault(std::string& error);
  // A device that renders into memory when asked instead of to hardware (ALC_SOFT_loopback):
  // deterministic and faster than real time, for tests. Not available in the web build.
  static std::unique_ptr<OpenALOutput> OpenLoopback(int sampleRate, std::string& error);

  ~OpenALOutput() override;

  std::string_view name() const override;
  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& s) override;
  void Update(int voice, const VoiceSettings& s) override;
  void Stop(int voice) override;
  void SetMasterGain(float gain) override;

  // Loopback devices only: the next `frames` frames of output as interleaved stereo floats.
  std::vector<float> Render(int frames);
  // Voices whose AL source is still playing (the device's own view, for tests).
  int playingSources() const;

 private:
  struct Impl;
  explicit OpenALOutput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sd
