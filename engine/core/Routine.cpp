#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace sd {

void Routine::await_suspend(Handle parent) noexcept {
  Handle child = release();
  parent.promise().child = child;
  child.promise().parent = parent;
  // The child starts at once, in the same pass of the scheduler.
  child.promise().wait = WaitKind::None;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::GameTime;
  p.until = Time::time() + seconds;
  p.frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::RealTime;
  p.until = Time::realtimeSinceStartup() + seconds;
  p.frame = Time::frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.frame = Time::frameCount();
}

}  // namespace sd
