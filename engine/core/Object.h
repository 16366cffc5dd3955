#pragma once
// Base of everything that lives in the world (objects and their components) and the weak
// handle used for every reference between them.
#include <cstdint>
#include <memory>

namespace sd {

class Object;

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct ObjectToken {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<ObjectToken>& token() const { return token_; }
  std::uint64_t instanceId() const { return id_; }
  // False once destroyed (at once, or at the end of the frame for a deferred destroy).
  bool alive() const { return token_->object != nullptr; }

  // Rises whenever an object is destroyed, a game object joins or leaves the world or its
  // activeInHierarchy changes: a system that keeps what it worked out from these can tell at one
  // look that none of them changed.
  static std::uint64_t lifeVersion() { return lifeVersion_; }

 protected:
  // Clears every handle to this object; called when it is destroyed.
  void Invalidate() {
    if (!token_->object) return;
    token_->object = nullptr;
    LifeChanged();
  }
  static void LifeChanged() { ++lifeVersion_; }
  friend class World;

 private:
  std::shared_ptr<ObjectToken> token_;
  std::uint64_t id_;
  static inline std::uint64_t lifeVersion_ = 0;
};

// A weak reference that reads empty once its object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : token_(p ? p->token() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    if (!token_ || !token_->object) return nullptr;
    return static_cast<T*>(token_->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void reset() { token_.reset(); }
  // True when a target was set, whether or not it still lives.
  bool assigned() const { return token_ != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::shared_ptr<ObjectToken> token_;
};

}  // namespace sd
