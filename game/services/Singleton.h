#pragma once
// The single-instance family: base classes, generic over the derived class T, that give T one
// live instance reached through T::Instance(), found, created or loaded on first use.
//
//   Singleton<T>                plain objects: created with T's default constructor on first use
//   SingletonMono<T>            behaviours: the first object of T published when it wakes, later
//                               ones removed at once; cleared when the published one is destroyed
//   SingletonBind<T>            Instance() finds the object the scene must already contain
//   SingletonBindAlive<T>       ... and the object survives scene loads
//   SingletonFree<T>            Instance() finds the object, or makes a new object for it
//   SingletonFreeAlive<T>       ... and the object survives scene loads
//   SingletonResources<T>       Instance() finds the object, or clones it from the prefab
//                               "Prefabs/T/T.json" below the assets folder
//   SingletonResourcesAlive<T>  ... and the object survives scene loads
//
// A behaviour T on the family is registered with SD_COMPONENT / SD_REGISTER_COMPONENT_BASE as
// usual, with sd::Behaviour as its registered base; its type name is the name the messages use.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"

namespace sd_singleton_detail {
template <class T>
std::string NameOf() {
  return sd::TypeOf<T>().name;
}
}  // namespace sd_singleton_detail

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (!instance) {
      (void)kReset;
      owned_.reset(new T());
      instance = owned_.get();
      instance->Initialize();
    }
    return instance;
  }

 protected:
  Singleton() = default;
  virtual ~Singleton() = default;
  virtual void Initialize() { initialized = true; }

  static inline T* instance = nullptr;

 private:
  bool initialized = false;
  static inline std::unique_ptr<T> owned_;
  static inline const bool kReset = sd::Resets::Add(sd::ResetOrder::Game, "Singleton", [] {
    instance = nullptr;
    owned_.reset();
  });
};

template <class T>
class SingletonMono : public sd::Behaviour {
 public:
  // Never called by the family; a hook for classes that want to be made ready ahead of use.
  virtual void PreLoad() {}

 protected:
  // Publishes the first object of T; a later one logs a warning and removes its object at once.
  void Awake() override {
    (void)kReset;
    if (!instance) {
      instance = static_cast<T*>(this);
    } else if (instance.get() != this) {
      sd::Log::Warning("[MonoSingleton] Class {} is initialized multiple times",
                       sd_singleton_detail::NameOf<T>());
      sd::DestroyImmediate(&gameObject());
      return;
    }
    OnAwake();
  }
  virtual void OnAwake() = 0;
  // The published object going is forgotten: the next Instance() looks again. A duplicate removing
  // itself leaves the published one in place, so a third object is still seen as a duplicate.
  void OnDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }

  // The live instance; a destroyed object reads as empty.
  static inline sd::Ref<T> instance;

 private:
  static inline const bool kReset =
      sd::Resets::Add(sd::ResetOrder::Game, "SingletonMono", [] { instance = nullptr; });
};

template <class T>
class SingletonBind : public SingletonMono<T> {
 public:
  static T* Instance() {
    if (!SingletonMono<T>::instance) Initialize();
    return SingletonMono<T>::instance.get();
  }
  static void Initialize() {
    if (SingletonMono<T>::instance) return;
    if (T* found = sd::World::Get().FindObjectOfType<T>()) {
      SingletonMono<T>::instance = found;
      return;
    }
    sd::Log::Error("[Singleton] Class {} must be added to scene before run!",
                   sd_singleton_detail::NameOf<T>());
  }

 protected:
  void OnAwake() override {}
};

template <class T>
class SingletonBindAlive : public SingletonBind<T> {
 protected:
  void Awake() override {
    sd::DontDestroyOnLoad(&this->gameObject());
    SingletonBind<T>::Awake();
  }
};

template <class T>
class SingletonFree : public SingletonMono<T> {
 public:
  static T* Instance() {
    if (!SingletonMono<T>::instance) Initialize();
    return SingletonMono<T>::instance.get();
  }
  static void Initialize() {
    if (SingletonMono<T>::instance) return;
    if (T* found = sd::World::Get().FindObjectOfType<T>()) {
      SingletonMono<T>::instance = found;
      return;
    }
    const std::string name = sd_singleton_detail::NameOf<T>();
    sd::Log::Warning("[Singleton] Class {} not found! Create empty instance", name);
    sd::GameObject* go = sd::World::Get().CreateObject(name);
    SingletonMono<T>::instance = go->AddComponent<T>();
  }

 protected:
  void OnAwake() override {}
};

template <class T>
class SingletonFreeAlive : public SingletonFree<T> {
 protected:
  void Awake() override {
    sd::DontDestroyOnLoad(&this->gameObject());
    SingletonFree<T>::Awake();
  }
};

template <class T>
class SingletonResources : public SingletonMono<T> {
 public:
  static T* Instance() {
    if (!SingletonMono<T>::instance) Initialize();
    return SingletonMono<T>::instance.get();
  }
  static void Initialize() {
    if (SingletonMono<T>::instance) return;
    if (T* found = sd::World::Get().FindObjectOfType<T>()) {
      SingletonMono<T>::instance = found;
      return;
    }
    const std::string path = PrefabPath();
    sd::SceneLoadResult r = sd::SceneLoader::InstantiatePrefab(path + ".json");
    T* made = r.ok && !r.roots.empty() ? r.roots.front()->template GetComponent<T>() : nullptr;
    if (!made) {
      sd::Log::Error("[{}] Wrong resources path: {}!", sd_singleton_detail::NameOf<T>(), path);
      if (!r.ok) sd::Log::Error("{}", r.message());
      return;
    }
    SingletonMono<T>::instance = made;
  }

 protected:
  void OnAwake() override {}
  static std::string PrefabPath() {
    const std::string name = sd_singleton_detail::NameOf<T>();
    return fmt::format("Prefabs/{0}/{1}", name, name);
  }
};

template <class T>
class SingletonResourcesAlive : public SingletonResources<T> {
 protected:
  void Awake() override {
    sd::DontDestroyOnLoad(&this->gameObject());
    SingletonResources<T>::Awake();
  }
};
