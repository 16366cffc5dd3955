#pragma once
// Work handed to the main thread from any other thread (the advert SDK's callbacks, loaders).
//
// A posted task runs on the main thread right after the input sample of the next frame, in the
// order it was posted. What crosses threads is plain values: the task is a function without
// captured state and its arguments are copied values of the types that may cross: numbers, enums,
// texts (std::string) and the structs that opt in by naming themselves in their body,
//
//   struct Reward {
//     std::string type;
//     int amount;
//     SD_CROSSES_THREADS(Reward)
//   };
//
// which promises that the struct holds values only: no pointer, handle, view or reference into
// memory the sender owns, since the sender's objects may be gone by the time the task runs (the
// task looks its objects up again on the main thread). Anything else is refused at compile time:
// pointers, object handles, std::string_view, and every struct that has not opted in, whatever it
// holds. (A struct derived from one that opted in must opt in itself.)
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#define SD_CROSSES_THREADS(Type) using CrossesThreads = Type;

namespace sd {

namespace detail {
template <class T, class = void>
struct OptsIn : std::false_type {};
template <class T>
struct OptsIn<T, std::void_t<typename T::CrossesThreads>> : std::is_same<typename T::CrossesThreads, T> {};
}  // namespace detail

// Whether a value of type T may be handed to another thread (see above).
template <class T>
inline constexpr bool kCrossesThreads = std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                        std::is_same_v<T, std::string> ||
                                        (std::is_class_v<T> && detail::OptsIn<T>::value &&
                                         std::is_copy_constructible_v<T>);

template <class T>
concept PlainValue = kCrossesThreads<T>;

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
