#pragma once
// Frame time as the game sees it: a resource of the world, which advances it once per frame.
#include "engine/core/Resource.h"

namespace sd {

struct TimeState {
  float delta = 0, unscaledDelta = 0;
  double time = 0, unscaledTime = 0;
  float timeScale = 1;
  float fixedDelta = 0.02f;
  float maxDelta = 1.0f / 3.0f;
  long long frame = 0;
  bool inFixed = false;
};

// The current world's time.
class Time {
 public:
  // Scaled time of the current frame, clamped to maximumDeltaTime before scaling.
  static float deltaTime() { return s().delta; }
  static float unscaledDeltaTime() { return s().unscaledDelta; }
  // Game time: sum of scaled deltas. In FixedUpdate, the time of the current fixed step.
  static double time() { return s().time; }
  static double unscaledTime() { return s().unscaledTime; }
  static double realtimeSinceStartup() { return s().unscaledTime; }
  static float timeScale() { return s().timeScale; }
  static void setTimeScale(float scale) { s().timeScale = scale < 0 ? 0 : scale; }
  static float fixedDeltaTime() { return s().fixedDelta; }
  static float maximumDeltaTime() { return s().maxDelta; }
  static long long frameCount() { return s().frame; }
  static bool inFixedStep() { return s().inFixed; }

 private:
  static TimeState& s() { return WorldResource<TimeState>::Get(); }
};

}  // namespace sd
