/*
 * Turns note lists into mono samples. Render takes each note in turn and runs its samples through
 * oscillator, low-pass and envelope, then adds the result to what the buffer already holds, so
 * several instruments can be layered by repeated calls. Sums may exceed 1, and Normalise scales
 * the finished mix.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sd::synth {

float MidiHz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

namespace {

float Oscillator(Wave wave, double phase, std::uint32_t& rng) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return static_cast<float>(std::sin(2 * std::numbers::pi * p));
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw: return static_cast<float>(2 * p - 1);
    case Wave::Noise:
      rng = rng * 1664525u + 1013904223u;
      // The top 24 bits over 2^23 give 0 up to just under 2, so the result lies from -1 to just
      // under 1.
      return static_cast<float>(rng >> 8) / static_cast<float>(1 << 23) - 1.0f;
  }
  return 0;
}

float Level(const Envelope& e, double t, double held) {
  auto attackDecay = [&](double u) {
    if (u < e.attack) return static_cast<float>(u / e.attack);
    if (u < e.attack + e.decay)
      return 1.0f - (1.0f - e.sustain) * static_cast<float>((u - e.attack) / e.decay);
    return e.sustain;
  };
  if (t < held) return attackDecay(t);
  if (e.release <= 0) return 0;
  // Release starts from the level actually reached: with a 0.1 s attack and a note held 0.05 s, it
  // fades from 0.5, not from full level.
  const float atEnd = attackDecay(held);
  const double r = (t - held) / e.release;
  return r >= 1 ? 0 : atEnd * static_cast<float>(1 - r);
}

}  // namespace

void Render(const Instrument& ins, const std::vector<Note>& notes, int rate, std::vector<float>& out,
            bool wrap) {
  if (out.empty()) return;
  const long long size = static_cast<long long>(out.size());
  const double lowpass = ins.lowpassHz > 0 ? 1 - std::exp(-2 * std::numbers::pi * ins.lowpassHz / rate) : 1;
  std::uint32_t rng = ins.seed;
  for (const Note& n : notes) {
    const long long first = std::llround(n.start * rate);
    const long long count = static_cast<long long>(std::ceil((n.length + ins.env.release) * rate));
    double phase = 0, filtered = 0;
    for (long long i = 0; i < count; ++i) {
      long long at = first + i;
      if (at >= size) {
        if (!wrap) break;
        at %= size;
      }
      const double t = static_cast<double>(i) / rate;
      double hz = n.hz;
      if (ins.sweepOctaves != 0) hz *= std::exp2(-ins.sweepOctaves * std::min(t / ins.sweepTime, 1.0));
      const float raw = Oscillator(ins.wave, phase, rng);
      // Phase is summed step by step, so a sweep changes the frequency without a jump in the
      // waveform.
      phase += hz / rate;
      filtered += lowpass * (raw - filtered);
      out[static_cast<size_t>(at)] +=
          static_cast<float>(filtered) * Level(ins.env, t, n.length) * n.gain * ins.gain;
    }
  }
}

void Normalise(std::vector<float>& samples, float peak) {
  float top = 0;
  for (float s : samples) top = std::max(top, std::abs(s));
  // A silent buffer would divide by zero.
  if (top <= 0) return;
  const float k = peak / top;
  for (float& s : samples) s *= k;
}

}  // namespace sd::synth
