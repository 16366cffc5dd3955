/*
 * Forwards each call to PoolManager's static operations and keeps no state of its own, so the
 * rules on pools and null arguments are those of PoolManager. The shorter Spawn forms fill in what
 * the caller left out and all end in the four-argument Spawn, which alone chooses between the
 * object and the component overload. The list forms hand on the caller's list, or null when there
 * is none.
 */
#pragma once
// The object pool's facade: the pool operations with the template or instance first, for
// objects and, in the generic forms, for any component of them (Spawn then returns the clone's
// component of that type, the list forms lists of that type).
#include "game/services/PoolManager.h"

class ObjectPoolExtensions {
 public:
  ObjectPoolExtensions() = delete;
  using List = PoolManager::List;

  template <class T>
  static void CreatePool(T* templ) {
    // Size 0 enters the template without cloning anything; from then on Spawn tracks its clones
    // and Recycle keeps them.
    PoolManager::CreatePool(templ, 0);
  }
  template <class T>
  static void CreatePool(T* templ, int initialPoolSize) {
    PoolManager::CreatePool(templ, initialPoolSize);
  }

  template <class T>
  static T* Spawn(T* templ, sd::Transform* parent, const sd::Vector3& position,
                  const sd::Quaternion& rotation) {
    // Decided at compile time: for a GameObject the plain overload returns the clone itself, while
    // the explicit <T> selects the template that returns the clone's component, or null when no
    // object came back.
    if constexpr (std::is_same_v<T, sd::GameObject>)
      return PoolManager::Spawn(templ, parent, position, rotation);
    else
      return PoolManager::Spawn<T>(templ, parent, position, rotation);
  }
  template <class T>
  static T* Spawn(T* templ, sd::Transform* parent, const sd::Vector3& position) {
    return Spawn(templ, parent, position, sd::Quaternion(1, 0, 0, 0));
  }
  template <class T>
  static T* Spawn(T* templ, const sd::Vector3& position, const sd::Quaternion& rotation) {
    return Spawn(templ, nullptr, position, rotation);
  }
  template <class T>
  static T* Spawn(T* templ, sd::Transform* parent) {
    return Spawn(templ, parent, sd::Vector3(0, 0, 0), sd::Quaternion(1, 0, 0, 0));
  }
  template <class T>
  static T* Spawn(T* templ, const sd::Vector3& position) {
    return Spawn(templ, nullptr, position, sd::Quaternion(1, 0, 0, 0));
  }
  template <class T>
  static T* Spawn(T* templ) {
    return Spawn(templ, nullptr, sd::Vector3(0, 0, 0), sd::Quaternion(1, 0, 0, 0));
  }

  template <class T>
  static void Recycle(T* obj) {
    PoolManager::Recycle(obj);
  }
  template <class T>
  static void RecycleAll(T* templ) {
    PoolManager::RecycleAll(templ);
  }
  template <class T>
  static int CountPooled(T* templ) {
    return PoolManager::CountPooled(templ);
  }
  template <class T>
  static int CountSpawned(T* templ) {
    return PoolManager::CountSpawned(templ);
  }
  template <class T>
  static void DestroyPooled(T* templ) {
    PoolManager::DestroyPooled(templ);
  }
  template <class T>
  static void DestroyAll(T* templ) {
    PoolManager::DestroyAll(templ);
  }

  template <class T>
  static auto GetPooled(T* templ, std::vector<sd::Ref<T>>* list, bool appendList) {
    return PoolManager::GetPooled(templ, list, appendList);
  }
  template <class T>
  static auto GetPooled(T* templ, std::vector<sd::Ref<T>>* list) {
    return PoolManager::GetPooled(templ, list, false);
  }
  template <class T>
  static auto GetPooled(T* templ) {
    // The cast is needed for component types: a bare nullptr does not match a pointer to a vector
    // during template deduction, so the call would not compile.
    return PoolManager::GetPooled(templ, static_cast<std::vector<sd::Ref<T>>*>(nullptr), false);
  }
  template <class T>
  static auto GetSpawned(T* templ, std::vector<sd::Ref<T>>* list, bool appendList) {
    return PoolManager::GetSpawned(templ, list, appendList);
  }
  template <class T>
  static auto GetSpawned(T* templ, std::vector<sd::Ref<T>>* list) {
    return PoolManager::GetSpawned(templ, list, false);
  }
  template <class T>
  static auto GetSpawned(T* templ) {
    return PoolManager::GetSpawned(templ, static_cast<std::vector<sd::Ref<T>>*>(nullptr), false);
  }
};
