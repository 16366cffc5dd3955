#include "engine/device/Random.h"

#include "engine/core/Reset.h"

namespace sd {

namespace {

Pcg32& generator() {
  static Pcg32 g(0);
  return g;
}

// k / (2^24 - 1) for a 24-bit k: every result is an exact float, and both 0 and 1 occur.
double Unit() { return static_cast<double>(generator().Next() >> 8) / 16777215.0; }

}  // namespace

void Random::InitState(std::uint32_t seed) { generator().Seed(seed, 54); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (minInclusive >= maxExclusive) return minInclusive;
  // The span is computed in 64 bits: INT_MIN..INT_MAX does not overflow.
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + generator().Below(span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (!(minInclusive < maxInclusive)) return minInclusive;
  // Separate statements in double, so no compiler fuses them differently on another platform,
  // and a span wider than the float range cannot overflow.
  double t = Unit();
  double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
  double scaled = span * t;
  double r = static_cast<double>(minInclusive) + scaled;
  auto f = static_cast<float>(r);
  if (f < minInclusive) return minInclusive;
  if (f > maxInclusive) return maxInclusive;
  return f;
}

float Random::value() { return static_cast<float>(Unit()); }

Pcg32::State Random::state() { return generator().state(); }
void Random::set_state(Pcg32::State s) { generator().set_state(s); }

SD_ON_RESET(Random, ResetOrder::Services, [] { generator() = Pcg32(0); })

}  // namespace sd
