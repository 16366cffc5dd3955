#pragma once
// A sound as mono PCM samples at a sample rate. Clips are shared assets named by text
// ("sfx/click", "music/background"); clips made by code are registered as recipes (ClipRecipes.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Assets.h"

namespace sd {

class AudioClip : public Asset {
 public:
  // Samples in -1..1.
  AudioClip(int sampleRate, std::vector<float> samples);
  static std::shared_ptr<AudioClip> FromPcm16(int sampleRate, const std::vector<std::int16_t>& samples);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return 1; }
  const std::vector<float>& samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  // Seconds.
  float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }
  std::vector<std::int16_t> ToPcm16() const;

 private:
  int sampleRate_;
  std::vector<float> samples_;
};

}  // namespace sd
