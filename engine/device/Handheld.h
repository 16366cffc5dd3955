#pragma once
// Phone hardware services. This build has no vibration motor: a vibration is counted and passed
// to an optional hook (the simulator logs it).
#include <functional>

namespace sd {

class Handheld {
 public:
  static void Vibrate();
  // Vibrations since the start or the last ResetVibrateCount.
  static int VibrateCount();
  static void ResetVibrateCount();
  // Called on every Vibrate; an empty function removes it.
  static void SetVibrateHook(std::function<void()> hook);
};

}  // namespace sd
