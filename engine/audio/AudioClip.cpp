/*
 * Holds a sound's samples, given at once or rendered on first request, and converts them to and
 * from 16-bit PCM. The count is fixed at construction, so length is known without rendering.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace sd {

// A rate of zero or less becomes 1, which keeps length() from dividing by zero. The count is read
// before the samples are moved away.
AudioClip::AudioClip(int sampleRate, std::vector<float> samples)
    : sampleRate_(sampleRate > 0 ? sampleRate : 1), count_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(int sampleRate, size_t sampleCount, std::function<void(std::vector<float>&)> render)
    : sampleRate_(sampleRate > 0 ? sampleRate : 1), count_(sampleCount), render_(std::move(render)) {}

const std::vector<float>& AudioClip::samples() const {
  // Threads asking at the same time wait for the one that renders.
  std::call_once(rendered_, [this] {
    if (!render_) return;
    samples_.assign(count_, 0.0f);
    render_(samples_);
    samples_.resize(count_);  // the length promised, whatever the recipe did
    render_ = nullptr;
  });
  return samples_;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(int sampleRate, const std::vector<std::int16_t>& samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
  return std::make_shared<AudioClip>(sampleRate, std::move(f));
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
  const std::vector<float>& in = samples();
  std::vector<std::int16_t> out(in.size());
  // Full scale 1.0 gives 32768, one too many for 16 bits, hence the clamp.
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * 32768.0f), -32768L, 32767L));
  return out;
}

}  // namespace sd
