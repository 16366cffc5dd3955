#pragma once
// The browser's sound, opened at the player's first touch rather than at start-up: creating the
// page's audio context takes tens of milliseconds of the page's thread, and browsers keep it
// silent until a touch anyway. Until then the game plays into this output as into any other:
// looping voices (the music) are remembered and start when the device opens, one-shots are
// dropped (nobody could have heard them).
#include <map>
#include <memory>

#include "engine/audio/AudioOutput.h"

namespace sd::web {

class LateOutput final : public AudioOutput {
 public:
  explicit LateOutput(Audio::DeviceOpener open) : open_(std::move(open)) {}

  // Opens the device once (a failure leaves the game silent, with one log line); later calls do
  // nothing.
  void Open();
  bool opened() const { return opened_; }

  std::string_view name() const override;
  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& s) override;
  void Update(int voice, const VoiceSettings& s) override;
  void Stop(int voice) override;
  void SetMasterGain(float gain) override;

 private:
  struct Waiting {
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
  };
  Audio::DeviceOpener open_;
  std::unique_ptr<AudioOutput> device_;
  bool opened_ = false;
  float gain_ = 1;
  bool gainSet_ = false;
  std::map<int, Waiting> looping_;  // started before the device opened, still playing
};

}  // namespace sd::web
