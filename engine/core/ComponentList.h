#pragma once
// The live components of a system, in the order they joined.
//
// Components join when they are enabled and leave when disabled or destroyed. The list holds weak
// handles, so a component destroyed without leaving simply drops out. It is safe to change during
// a pass: a component that leaves is skipped from then on, one that joins is visited from the next
// pass, and the slots are compacted once no pass is running.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Object.h"

namespace sd {

template <class T>
class ComponentList {
 public:
  void Add(T& c) {
    for (const Ref<T>& r : items_)
      if (r.get() == &c) return;
    items_.emplace_back(&c);
  }

  void Remove(T& c) {
    for (Ref<T>& r : items_)
      if (r.get() == &c) {
        r.reset();
        holes_ = true;
      }
    Compact();
  }

  bool Contains(const T& c) const {
    for (const Ref<T>& r : items_)
      if (r.get() == &c) return true;
    return false;
  }

  // Calls fn(T&) for every live member that was in the list when the pass began.
  template <class F>
  void ForEach(F&& fn) {
    ++passes_;
    const size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
      T* c = items_[i].get();
      if (c)
        fn(*c);
      else
        holes_ = true;
    }
    --passes_;
    Compact();
  }

  // Live members now.
  size_t size() const {
    size_t n = 0;
    for (const Ref<T>& r : items_)
      if (r.get()) ++n;
    return n;
  }
  bool empty() const { return size() == 0; }
  void Clear() {
    if (passes_ == 0) {
      items_.clear();
      holes_ = false;
      return;
    }
    for (Ref<T>& r : items_) r.reset();
    holes_ = true;
  }

 private:
  void Compact() {
    if (passes_ > 0 || !holes_) return;
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return !r.get(); }),
                 items_.end());
    holes_ = false;
  }

  std::vector<Ref<T>> items_;
  int passes_ = 0;
  bool holes_ = false;
};

}  // namespace sd
