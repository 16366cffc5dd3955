#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace sd {

AudioClip::AudioClip(int sampleRate, std::vector<float> samples)
    : sampleRate_(sampleRate > 0 ? sampleRate : 1), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(int sampleRate, const std::vector<std::int16_t>& samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
  return std::make_shared<AudioClip>(sampleRate, std::move(f));
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
  std::vector<std::int16_t> out(samples_.size());
  for (size_t i = 0; i < samples_.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples_[i] * 32768.0f), -32768L, 32767L));
  return out;
}

}  // namespace sd
