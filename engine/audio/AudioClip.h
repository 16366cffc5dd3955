#pragma once
// A sound as mono PCM samples at a sample rate. Clips are shared assets named by text
// ("sfx/click", "music/background"); clips made by code are registered as recipes (ClipRecipes.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Assets.h"

namespace sd {

class AudioClip : public Asset {
 public:
  // Samples in -1..1.
  AudioClip(int sampleRate, std::vector<float> samples);
  // A clip of `sampleCount` samples that `render` writes (into a buffer of that size, zeroed) the
  // first time they are asked for: a run that never plays a sound never pays for making it.
  AudioClip(int sampleRate, size_t sampleCount, std::function<void(std::vector<float>&)> render);
  static std::shared_ptr<AudioClip> FromPcm16(int sampleRate, const std::vector<std::int16_t>& samples);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return 1; }
  const std::vector<float>& samples() const;
  size_t sampleCount() const { return count_; }
  // Seconds.
  float length() const { return static_cast<float>(count_) / static_cast<float>(sampleRate_); }
  std::vector<std::int16_t> ToPcm16() const;

 private:
  int sampleRate_;
  size_t count_;
  mutable std::function<void(std::vector<float>&)> render_;  // emptied once it has run
  mutable std::once_flag rendered_;
  mutable std::vector<float> samples_;
};

}  // namespace sd
