/*
 * Awaiting only records, in the promises, what a routine waits for; control then returns to
 * whoever resumed it, and the scheduler works from those fields.
 */
#include "engine/core/Routine.h"

#include <new>

#include "engine/core/BlockPool.h"
#include "engine/core/Time.h"

namespace sd {

BlockPool& RoutinePool() {
  // Never destroyed: routines may end during the destruction of statics.
  static BlockPool* pool =
      new BlockPool([](size_t n) { return ::operator new(n); }, [](void* p) { ::operator delete(p); });
  return *pool;
}

void* Routine::promise_type::operator new(size_t size) { return RoutinePool().Get(size); }
void Routine::promise_type::operator delete(void* frame) { RoutinePool().Put(frame); }

void Routine::await_suspend(Handle parent) noexcept {
  // Gives up ownership, so the awaited Routine's destructor no longer destroys the frame, which
  // the parent's promise now links to.
  Handle child = release();
  parent.promise().child = child;
  child.promise().parent = parent;
  // The child starts at once, in the same pass of the scheduler.
  child.promise().wait = WaitKind::None;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::GameTime;
  // An absolute deadline: waiting 1.5 from time 12 gives 13.5.
  p.until = Time::time() + seconds;
  p.frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  // Tells which clock `until` belongs to.
  p.wait = WaitKind::RealTime;
  p.until = Time::realtimeSinceStartup() + seconds;
  p.frame = Time::frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  // `until` keeps its value from any earlier wait, so it means nothing for this kind.
  p.wait = WaitKind::NextFrame;
  p.frame = Time::frameCount();
}

}  // namespace sd
