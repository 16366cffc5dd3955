#pragma once
// Timed routines: member coroutines of behaviours that wait in game time, real time or for the
// next frame. A behaviour starts them with StartCoroutine; the world resumes them after the
// frame's updates.
//
//   sd::Routine Countdown() {
//     co_await sd::WaitForSeconds(1);
//     co_await sd::NextFrame();
//     co_await OtherRoutine();  // runs the inner routine to its end
//   }
#include <cstddef>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace sd {

enum class WaitKind { None, GameTime, RealTime, NextFrame };

class Routine {
 public:
  struct promise_type;
  using Handle = co::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;     // game or real time at which the wait ends
    long long frame = 0;  // for NextFrame: the frame counter when the wait began
    Handle child;         // inner routine being awaited, if any
    Handle parent;        // routine awaiting this one, if any

    // Routine frames come and go all through a game: they are kept for reuse (BlockPool).
    static void* operator new(size_t size);
    static void operator delete(void* frame);

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Waits `seconds` of scaled game time; stands still while the time scale is 0.
struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled real time.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace sd
