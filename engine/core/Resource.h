#pragma once
// The world's resources: engine-wide state that belongs to the world rather than to the process
// (frame time, the pointer, the screen, the physics settings, the preference store). A resource
// is made, with its type's default constructor, the first time the current world is asked for
// it, and dies with that world: a new world starts with fresh ones, so none of them needs a
// reset of its own.
//
// Static facades read the current world's resource through WorldResource<T>::Get(), which keeps
// a pointer to it and looks again only when another world has begun since:
//
//   struct ScreenState { int width = 1080, height = 1920; };
//   int Screen::width() { return WorldResource<ScreenState>::Get().width; }
//
// Main thread only, like the world itself.
#include <cstdint>

namespace sd {

class World;

namespace detail {
// Rises whenever a world begins: a facade's kept pointer is good while its number matches. It
// starts above every facade's, so the first read looks (and begins the first world).
inline std::uint64_t worldGeneration = 1;

using ResourceMaker = void* (*)();
using ResourceDestroyer = void (*)(void*);
// The current world's resource in `slot`, made with `make` if it has none yet.
void* CurrentResource(int slot, ResourceMaker make, ResourceDestroyer destroy);
// A number of its own for every resource type.
int NewResourceSlot();
}  // namespace detail

template <class T>
class WorldResource {
 public:
  static T& Get() {
    if (generation_ != detail::worldGeneration) [[unlikely]]
      Refresh();
    return *value_;
  }
  static int slot() {
    static const int s = detail::NewResourceSlot();
    return s;
  }

 private:
  static void* Make() { return new T(); }
  static void Destroy(void* p) { delete static_cast<T*>(p); }
  [[gnu::noinline]] static void Refresh() {
    value_ = static_cast<T*>(detail::CurrentResource(slot(), &Make, &Destroy));
    generation_ = detail::worldGeneration;  // after: asking may have begun the first world
  }
  static inline T* value_ = nullptr;
  static inline std::uint64_t generation_ = 0;
};

}  // namespace sd
