#pragma once
// Widget events (a button's click, a slider's new value): listeners added by code, and calls
// bound in the scene file, which name an operation of a component on a target object:
//
//   "onClick": [ {"target": "canvas", "component": "canvasmanager", "op": "ChangeMethod"},
//                {"target": "#panel", "component": "FrameBase", "op": "Show", "arg": true} ]
//
// Scene bindings are checked when the scene loads: an unknown component type, a target without
// that component, an unknown operation or an argument of the wrong kind is a load error naming
// the file, the object and the field. A binding without "arg" to an operation that takes a value
// receives the event's own value (a slider's new value, an input field's text).
//
// On Invoke the scene bindings run first, in file order, then the code listeners in the order
// they were added. A listener may add or remove listeners; the change counts from the next Invoke.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace sd {

struct PersistentCall {
  Ref<GameObject> target;
  std::string component;  // a registered type name
  std::string op;
  json argument;  // null: none, or the event's value

  // Calls the operation on the target's component; false (logged) when that is not possible now
  // (the target is gone, or the argument does not fit).
  bool Invoke(const OpArg& eventValue) const;
  // The problem with this binding once its target is known, or empty.
  std::string Problem(ArgKind eventKind) const;
};

namespace detail {
template <class... A>
constexpr ArgKind EventKind() {
  if constexpr (sizeof...(A) == 1)
    return KindOf<A...>();
  else
    return ArgKind::None;
}
template <class... A>
OpArg EventValue(const A&... a) {
  if constexpr (sizeof...(A) == 1) {
    return OpArg{a...};
  } else {
    return OpArg{};
  }
}
void ReadPersistentCalls(const json& v, std::vector<PersistentCall>& out, ArgKind eventKind,
                         LoadContext& ctx);
json WritePersistentCalls(const std::vector<PersistentCall>& calls, WriteContext& ctx);
void CopyPersistentCalls(const std::vector<PersistentCall>& s, std::vector<PersistentCall>& d,
                         const CloneMap& m);
}  // namespace detail

template <class... A>
class UIEvent {
 public:
  using Listener = std::function<void(A...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener fn) {
    listeners_.emplace_back(next_, std::move(fn));
    return next_++;
  }
  bool RemoveListener(int id) {
    return std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }) > 0;
  }
  // Removes the listeners added by code; the scene bindings stay.
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(A... args) {
    if (persistentCalls.empty() && listeners_.empty()) return;  // nobody to tell (a race's progress bars)
    const std::vector<PersistentCall> calls = persistentCalls;
    for (const PersistentCall& c : calls) c.Invoke(detail::EventValue<A...>(args...));
    auto snapshot = listeners_;
    for (auto& l : snapshot) l.second(args...);
  }

  std::vector<PersistentCall> persistentCalls;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 1;
};

template <class... A>
struct FieldTraits<UIEvent<A...>> {
  static std::string Name() { return "event"; }
  static void Read(const json& v, UIEvent<A...>& out, LoadContext& ctx) {
    detail::ReadPersistentCalls(v, out.persistentCalls, detail::EventKind<A...>(), ctx);
  }
  static json Write(const UIEvent<A...>& v, WriteContext& ctx) {
    return detail::WritePersistentCalls(v.persistentCalls, ctx);
  }
  static void Copy(const UIEvent<A...>& s, UIEvent<A...>& d, const CloneMap& m) {
    detail::CopyPersistentCalls(s.persistentCalls, d.persistentCalls, m);
  }
};

}  // namespace sd
