#pragma once
// Work handed to the main thread from any other thread (the advert SDK's callbacks, loaders).
//
// A posted task runs on the main thread right after the input sample of the next frame, in the
// order it was posted. What crosses threads is plain values: the task is a function without
// captured state and its arguments are copied values (numbers, texts, plain structs). Object
// handles and pointers are refused at compile time, since the object may be gone by the time the
// task runs; the task looks its objects up again on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace sd {

namespace detail {
template <class T>
struct IsRefHandle : std::false_type {};
template <class T>
struct IsRefHandle<Ref<T>> : std::true_type {};
}  // namespace detail

template <class T>
concept PlainValue =
    !std::is_pointer_v<T> && !std::is_member_pointer_v<T> && !detail::IsRefHandle<T>::value &&
    (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
     (std::is_trivially_copyable_v<T> && std::is_class_v<T>));

class MainThread {
 public:
  // From any thread. `fn` is a function or a lambda without captures.
  template <class F, class... V>
  requires(std::is_empty_v<F> || std::is_function_v<std::remove_pointer_t<F>>) &&
      (PlainValue<std::decay_t<V>> && ...) static void Post(F fn, V&&... values) {
    PostTask([fn, args = std::make_tuple(std::decay_t<V>(std::forward<V>(values))...)]() mutable {
      std::apply(fn, std::move(args));
    });
  }

  // The thread that runs the frames; set by the first call to RunPending (the world's Step).
  static bool IsCurrent();
  // Runs what was posted before this call, in order; tasks posted meanwhile wait for the next call.
  static void RunPending();
  // Tasks waiting to run.
  static size_t pending();
  // Drops every waiting task and forgets the main thread.
  static void Reset();

 private:
  static void PostTask(std::function<void()> task);
};

}  // namespace sd
