#pragma once
// The world: every live object, the frame loop and the scheduler of routines and delayed calls.
//
// One frame, in order: input sample → fixed steps (FixedUpdate of every behaviour, then each
// system's fixed step, 0.02 s of scaled time each) → Start of newly ready behaviours → Update →
// due routines and delayed calls → systems' PostUpdate (animation) → LateUpdate → systems'
// render → end of frame: deferred destroys, then a requested scene load.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace sd {

// A subsystem that takes part in the frame (physics, animation, audio, rendering, UI).
class System {
 public:
  virtual ~System() = default;
  virtual void BeginFrame() {}             // after the input sample
  virtual void FixedStep(float /*dt*/) {}  // after every FixedUpdate of the step
  virtual void PreUpdate() {}              // after Start, before Update
  virtual void PostUpdate() {}             // after Update and due routines, before LateUpdate
  virtual void PostLateUpdate() {}         // after LateUpdate
  virtual void Render() {}
  virtual void EndFrame() {}  // after deferred destroys and any scene load
};

class World {
 public:
  static World& Get();
  // Destroys every object and system and resets time: a fresh start (tests, simulator runs).
  static void Reset();

  // A new active object at the scene root.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);

  // Deep copy of an object tree with its components and registered field values; references
  // inside the copied tree point at the copies. The copy gets Awake/OnEnable at once.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

  // At the end of the frame (delay 0) or after `delay` seconds of game time.
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  // At once: children indices shift at once and handles read empty from now on.
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* c);
  void DontDestroyOnLoad(GameObject* go);

  // Root objects in creation order.
  std::vector<GameObject*> Roots() const;
  // Every live object, in creation order.
  const std::vector<GameObject*>& Objects() const { return objects_; }
  // Object by name, or by path from a root ("a/b/c"); active objects only unless asked.
  GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* go : objects_) {
      if (!includeInactive && !go->activeInHierarchy()) continue;
      if (auto* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  Component* FindObjectOfType(const TypeInfo& type, bool includeInactive = false) const;

  // One frame of `realDelta` seconds (clamped, then scaled for game time).
  void Step(double realDelta);

  // The platform's input for the next frames (see Input).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Systems, created on first use and kept until Reset.
  template <class S>
  S& system() {
    auto it = systems_.find(std::type_index(typeid(S)));
    if (it != systems_.end()) return static_cast<S&>(*it->second);
    auto s = std::make_unique<S>();
    S& ref = *s;
    systems_.emplace(std::type_index(typeid(S)), std::move(s));
    systemOrder_.push_back(&ref);
    return ref;
  }
  template <class S>
  S* findSystem() {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

  // Hook run at the end of each frame, after deferred destroys (the scene manager loads here).
  void SetEndOfFrameHook(std::function<void()> hook) { endOfFrame_ = std::move(hook); }

  // Lifecycle entry points used by the scene loader and by GameObject.
  // Takes ownership of built objects (parents before children) and makes them live; returns them.
  std::vector<GameObject*> Adopt(std::vector<std::unique_ptr<GameObject>> objects);
  // Awake and OnEnable, in order, for those of `created` that are active.
  void Activate(const std::vector<GameObject*>& created);
  void OnActiveChanged(GameObject& go, bool wasActive);
  void OnEnabledChanged(Behaviour& b, bool wasEnabled);
  void DestroyNow(GameObject* go);  // used for scene unloads

  // Scheduler, used by Behaviour.
  int StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(Behaviour& owner, int id);
  void StopRoutines(Behaviour& owner);
  void AddInvoke(Behaviour& owner, const std::string& op, double at);
  void CancelInvokes(Behaviour& owner, const std::string* op);
  bool HasInvoke(const Behaviour& owner, const std::string& op) const;
  size_t routineCount() const { return routines_.size(); }

 private:
  World() = default;
  struct RoutineRecord {
    int id;
    Ref<Behaviour> owner;
    Routine::Handle root;
    bool running = false;
    bool stopped = false;
  };
  struct InvokeRecord {
    Ref<Behaviour> owner;
    std::string op;
    double at;
    long long frame;
  };
  struct DelayedDestroy {
    Ref<GameObject> go;
    double at;
  };

  GameObject* InstantiateImpl(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent, bool worldPose);
  void EnableObject(GameObject& g);
  void EnableBehaviour(Behaviour& b);
  void DisableObject(GameObject& g, bool stopRoutines);
  template <class Hook>
  void ForEachLiveBehaviour(Hook hook, bool requireStarted);
  void RunStarts();
  void RunRoutines();
  void RunInvokes();
  // Drives one routine as far as it can go now; false when it has ended.
  bool Advance(RoutineRecord& r);
  static void DestroyChain(Routine::Handle root);
  void EndOfFrame();
  // Calls `hook` on every system; systems made during the pass join it (no iterator to go stale).
  template <class Hook>
  void ForEachSystem(Hook hook) {
    for (size_t i = 0; i < systemOrder_.size(); ++i) hook(*systemOrder_[i]);
  }
  void DestroyComponentNow(Component* c);
  void ClearAll();

  std::vector<std::unique_ptr<GameObject>> owned_;      // live ones, creation order
  std::vector<GameObject*> objects_;                    // the same, as plain pointers
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed this frame, freed at its end
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<InvokeRecord> invokes_;
  int nextRoutine_ = 1;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  std::map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> systemOrder_;
  std::function<void()> endOfFrame_;
  friend class GameObject;
};

// Shorthands in the style game code reads best with.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return World::Get().Instantiate(original, parent);
}
inline void Destroy(GameObject* go, float delay = 0) { World::Get().Destroy(go, delay); }
inline void Destroy(Component* c) { World::Get().Destroy(c); }
inline void DestroyImmediate(GameObject* go) { World::Get().DestroyImmediate(go); }
inline void DontDestroyOnLoad(GameObject* go) { World::Get().DontDestroyOnLoad(go); }

}  // namespace sd
