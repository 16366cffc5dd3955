#pragma once
// Frame time as the game sees it. The world advances it once per frame.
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

class Time {
 public:
  // Scaled time of the current frame, clamped to maximumDeltaTime before scaling.
  static float deltaTime() { return s_.delta; }
  static float unscaledDeltaTime() { return s_.unscaledDelta; }
  // Game time: sum of scaled deltas. In FixedUpdate, the time of the current fixed step.
  static double time() { return s_.time; }
  static double unscaledTime() { return s_.unscaledTime; }
  static double realtimeSinceStartup() { return s_.unscaledTime; }
  static float timeScale() { return s_.timeScale; }
  static void setTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
  static float fixedDeltaTime() { return s_.fixedDelta; }
  static float maximumDeltaTime() { return s_.maxDelta; }
  static long long frameCount() { return s_.frame; }
  static bool inFixedStep() { return s_.inFixed; }

  // Back to the state of a fresh start (tests and the simulator).
  static void Reset() { s_ = State{}; }

 private:
  using State = TimeState;
  static inline TimeState s_{};
  friend class World;
};

}  // namespace sd
