/*
 * Counts vibration requests and passes each one to an optional hook; a reset clears both.
 */
#include "engine/device/Handheld.h"

#include "engine/core/Reset.h"

namespace sd {

namespace {
struct State {
  int count = 0;
  std::function<void()> hook;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void Handheld::Vibrate() {
  ++state().count;
  // Calls a copy, so the hook may replace itself; the count already includes this call.
  if (auto hook = state().hook) hook();
}

int Handheld::VibrateCount() { return state().count; }
void Handheld::ResetVibrateCount() { state().count = 0; }
void Handheld::SetVibrateHook(std::function<void()> hook) { state().hook = std::move(hook); }

SD_ON_RESET(Handheld, ResetOrder::Services, [] { state() = State{}; })

}  // namespace sd
