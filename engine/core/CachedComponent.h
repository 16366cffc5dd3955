#pragma once
// GetComponent<T>() of one object, remembered between calls for code that asks every frame.
//
// Components are only ever added after those already on an object, so the first T stays the
// first while it lives; a T that was not there is looked for again only once the object's
// components change.
#include <cstddef>

#include "engine/core/GameObject.h"

namespace sd {

template <class T>
class CachedComponent {
 public:
  T* Get(const GameObject& go) {
    if (T* c = found_.get()) return c;
    if (looked_ && !found_.assigned() && count_ == go.components().size()) return nullptr;
    looked_ = true;
    count_ = go.components().size();
    T* c = go.GetComponent<T>();
    found_ = c;
    return c;
  }

 private:
  Ref<T> found_;
  size_t count_ = 0;
  bool looked_ = false;
};

}  // namespace sd
