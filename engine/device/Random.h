#pragma once
// The game's random numbers: one shared, seedable generator (PCG32). The same seed gives the same
// sequence on every platform. Before any InitState the generator is seeded with 0, so a run that
// never seeds is still repeatable; an app that wants different races per run seeds it itself.
// Main thread only.
#include <cstdint>

#include "engine/device/Pcg32.h"

namespace sd {

class Random {
 public:
  static void InitState(std::uint32_t seed);

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive]; minInclusive when minInclusive >= maxInclusive.
  static float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  static float value();

  // The whole generator state, to save and restore a sequence.
  static Pcg32::State state();
  static void set_state(Pcg32::State s);
};

}  // namespace sd
