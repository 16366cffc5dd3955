#pragma once
// The world: every live object, the installed systems, the frame loop and the scheduler of
// routines and delayed calls.
//
// One frame (Step), in order: input sample → main-thread queue → systems' BeginFrame → fixed steps
// (FixedUpdate of every behaviour, then the systems' FixedStep, 0.02 s of scaled time each) →
// Start of newly ready behaviours → systems' PreUpdate → Update → due routines and delayed calls →
// systems' PostUpdate (animation) → LateUpdate → systems' PostLateUpdate → end of frame: deferred
// destroys, then the systems' EndFrame (a requested scene load).
//
// Step never draws: the program calls Render() when it wants a picture (after each Step on the
// desktop, from the browser's frame callback on the web, only for screenshots in the simulator).
//
// The world owns the engine-wide state (see Resource.h): its time, pointer, screen, physics
// settings and preference store begin with it and end with it. There is one world at a time, the
// current one; Renew() ends it and begins another.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resource.h"
#include "engine/core/Routine.h"
#include "engine/core/System.h"

namespace sd {

class World {
 public:
  // The current world; the first call begins one.
  static World& Get() { return current_ ? *current_ : Begin(); }
  // Ends the current world (every object, with its hooks, then every installed system, then its
  // resources) and begins an empty one with fresh resources. Part of ResetAll().
  static World& Renew();

  World(const World&) = delete;
  World& operator=(const World&) = delete;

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
  // How many objects were ever made, in this world and the ones before: it changes whenever one is
  // (a cache of some objects of the world knows from it when to look again).
  std::uint64_t objectsMade() const { return nextObjectOrder_; }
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

  // Installs a system in the given phases (lower order first within a phase, then install
  // order); `args` go to its constructor. One system of each type: installing a type again
  // replaces the first, in its new slots.
  template <SystemType S, class... A>
  S& Install(std::initializer_list<SystemSlot> slots, A&&... args) {
    auto s = std::make_unique<S>(std::forward<A>(args)...);
    S& ref = *s;
    InstallSystem(std::type_index(typeid(S)), std::move(s), slots);
    return ref;
  }
  // The installed system of that type, or null.
  template <SystemType S>
  S* Find() const {
    return static_cast<S*>(FindSystem(std::type_index(typeid(S))));
  }
  // Calls `f` on every installed system that is also a T (an interface some systems implement), in
  // install order.
  template <class T, class F>
  void ForEachSystemOf(F f) const {
    for (const InstalledSystem& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.system.get())) f(*t);
  }
  // The installed system for a component that needs it; null, and one error in the log for each
  // kind of system, when the program did not install it.
  template <SystemType S>
  S* Need() {
    S* s = Find<S>();
    if (!s) ReportMissing(std::type_index(typeid(S)), S::kName);
    return s;
  }

  // Runs the Render phase of the installed systems. Called by the program, never by Step.
  void Render();

  // Lifecycle entry points used by the scene loader and by GameObject.
  // Takes ownership of built objects (parents before children) and makes them live; returns them.
  std::vector<GameObject*> Adopt(std::vector<std::unique_ptr<GameObject>> objects);
  // Awake and OnEnable, in order, for those of `created` that are active.
  void Activate(const std::vector<GameObject*>& created);
  // The same in slices, for a load spread over frames: BeginActivation puts the hooks in the order
  // Activate runs them; each ContinueActivation runs them on, one at least, until `enough` says
  // so, and is true once all ran. Activate's order holds only if the world runs nothing else
  // (no frame) between two slices.
  class Activation {
   public:
    bool done() const { return next_ >= items_.size(); }

   private:
    friend class World;
    struct Item {
      int order;
      Behaviour* behaviour;
    };
    std::vector<Item> items_;
    size_t next_ = 0;
  };
  Activation BeginActivation(const std::vector<GameObject*>& created);
  bool ContinueActivation(Activation& a, const std::function<bool()>& enough);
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
  ~World();
  static World& Begin();
  struct HeldResource {
    void* value = nullptr;
    detail::ResourceDestroyer destroy = nullptr;
  };
  void* Resource(int slot, detail::ResourceMaker make, detail::ResourceDestroyer destroy);
  friend void* detail::CurrentResource(int, detail::ResourceMaker, detail::ResourceDestroyer);
  struct RoutineRecord {
    // Kept for reuse, as the routines' frames are.
    static void* operator new(size_t size);
    static void operator delete(void* record);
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

  // The started, enabled behaviours whose type has one per-frame hook, in the frame's order:
  // objects in the order the world took them, then components in their order on the object.
  // A behaviour that joins during a pass is visited in it when it comes after the one being
  // called (as a walk over the objects would find it); one that leaves is skipped at once and its
  // slot freed once the pass is over.
  class FrameList {
   public:
    void Add(Behaviour& b);
    void Remove(Behaviour& b);
    template <class F>
    void ForEach(F call);
    void Clear();

   private:
    struct Entry {
      std::uint64_t object, component;
      Behaviour* behaviour;  // null: left
    };
    std::vector<Entry>::iterator Find(std::uint64_t object, std::uint64_t component);
    std::vector<Entry> items_;
    size_t cursor_ = 0;
    bool running_ = false;
    bool holes_ = false;
  };

  // Vectors lent to one call and taken back, so nested calls (hooks that activate objects) each
  // have their own and the steady frame allocates nothing.
  template <class T>
  class ScratchPool {
   public:
    std::vector<T>* Take();
    void Give(std::vector<T>* v);

   private:
    std::vector<std::unique_ptr<std::vector<T>>> free_;
  };
  template <class T>
  class Lease {
   public:
    explicit Lease(ScratchPool<T>& pool) : pool_(pool), v_(pool.Take()) {}
    ~Lease() { pool_.Give(v_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() { return *v_; }
    std::vector<T>* operator->() { return v_; }

   private:
    ScratchPool<T>& pool_;
    std::vector<T>* v_;
  };
  using ActivationItem = Activation::Item;
  static void OrderActivation(const std::vector<GameObject*>& created, std::vector<ActivationItem>& items);
  void RunActivation(const ActivationItem& item);

  GameObject* InstantiateImpl(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent, bool worldPose);
  void EnableBehaviour(Behaviour& b);
  // OnDisable, once the behaviour has left the frame's lists.
  void DisableBehaviour(Behaviour& b);
  void DisableObject(GameObject& g, bool stopRoutines);
  void JoinFrameLists(Behaviour& b);
  void LeaveFrameLists(Behaviour& b);
  void RunStarts();
  void RunRoutines();
  void RunInvokes();
  // Drives one routine as far as it can go now; false when it has ended.
  bool Advance(RoutineRecord& r);
  static void DestroyChain(Routine::Handle root);
  void EndOfFrame();
  void InstallSystem(std::type_index type, std::unique_ptr<System> system,
                     std::initializer_list<SystemSlot> slots);
  System* FindSystem(std::type_index type) const;
  void ReportMissing(std::type_index type, std::string_view name);
  void ClearSystems();
  // Calls `hook` on the systems installed in `phase`, in their order.
  template <class Hook>
  void ForEachSystem(Phase phase, Hook hook) {
    auto& list = phases_[static_cast<size_t>(phase)];
    for (size_t i = 0; i < list.size(); ++i) hook(*list[i].system);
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
  FrameList fixedUpdates_, updates_, lateUpdates_;
  // Carried on from world to world: orders only compare, and objectsMade() never repeats.
  static inline std::uint64_t nextObjectOrder_ = 0;
  ScratchPool<GameObject*> objectScratch_;
  ScratchPool<ActivationItem> activationScratch_;
  int nextRoutine_ = 1;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  struct InstalledSystem {
    std::type_index type;
    std::unique_ptr<System> system;
  };
  struct PhaseEntry {
    int order;
    System* system;
  };
  std::vector<InstalledSystem> systems_;  // install order
  std::array<std::vector<PhaseEntry>, static_cast<size_t>(Phase::Count)> phases_;
  std::vector<std::type_index> missingReported_;
  std::vector<HeldResource> resources_;  // by slot
  std::vector<int> resourcesMade_;       // slots, in the order they were made
  static inline World* current_ = nullptr;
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
