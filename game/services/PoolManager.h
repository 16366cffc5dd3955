#pragma once
// The object pool: hands out clones of object templates and takes them back for reuse.
//
// A template has a pool once CreatePool has made one for it (the startup pools of a manager in a
// scene, or a call); pools are never removed. Spawn of a pooled template reuses an idle instance
// or clones a new one, and records it as handed out; Recycle takes a handed-out instance back (it
// waits, inactive, under the manager, which survives scene loads). A template without a pool is
// simply cloned, untracked, and Recycle destroys such an object.
//
// Every operation is static and acts on the live manager, which is made on first use when no
// scene provides one.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "game/services/Singleton.h"

class PoolManager : public SingletonFreeAlive<PoolManager> {
  SD_COMPONENT(PoolManager)

 public:
  enum class StartupPoolMode : int { OnCreate = 0, BeforeFirstFrame = 1, CallManually = 2 };

  struct StartupPool {
    int size = 0;
    sd::Ref<sd::GameObject> template_;
    // A prefab file's template, for scene files (which can only name their own objects): used when
    // `template` is not set.
    std::shared_ptr<sd::Prefab> prefab;

    sd::GameObject* Template() const;
    static void Describe(sd::RecordBuilder<StartupPool>& r);
  };

  StartupPoolMode startupPoolMode = StartupPoolMode::OnCreate;
  std::vector<StartupPool> startupPools;

  static void CreatePool(sd::GameObject* templ, int initialPoolSize);

  static sd::GameObject* Spawn(sd::GameObject* templ, sd::Transform* parent, const sd::Vector3& position,
                               const sd::Quaternion& rotation);
  static sd::GameObject* Spawn(sd::GameObject* templ, sd::Transform* parent, const sd::Vector3& position);
  static sd::GameObject* Spawn(sd::GameObject* templ, const sd::Vector3& position,
                               const sd::Quaternion& rotation);
  static sd::GameObject* Spawn(sd::GameObject* templ, sd::Transform* parent);
  static sd::GameObject* Spawn(sd::GameObject* templ, const sd::Vector3& position);
  static sd::GameObject* Spawn(sd::GameObject* templ);

  static void Recycle(sd::GameObject* obj);
  static void RecycleAll(sd::GameObject* templ);
  static void RecycleAll();

  static bool IsSpawned(sd::GameObject* obj);
  static int CountPooled(sd::GameObject* templ);
  static int CountSpawned(sd::GameObject* templ);
  static int CountAllPooled();

  using List = std::vector<sd::Ref<sd::GameObject>>;
  static List GetPooled(sd::GameObject* templ, List* list, bool appendList);
  static List GetSpawned(sd::GameObject* templ, List* list, bool appendList);

  static void DestroyPooled(sd::GameObject* templ);
  static void DestroyAll(sd::GameObject* templ);

  static void CreateStartupPools(PoolManager* pooling);

  // The same operations on a component's object; Spawn returns the clone's component of that type.
  template <class T>
  static void CreatePool(T* templ, int initialPoolSize) {
    CreatePool(ObjectOf(templ), initialPoolSize);
  }
  template <class T>
  static T* Spawn(T* templ, sd::Transform* parent, const sd::Vector3& position,
                  const sd::Quaternion& rotation) {
    sd::GameObject* go = Spawn(ObjectOf(templ), parent, position, rotation);
    return go ? go->GetComponent<T>() : nullptr;
  }
  template <class T>
  static void Recycle(T* obj) {
    Recycle(ObjectOf(obj));
  }
  template <class T>
  static void RecycleAll(T* templ) {
    RecycleAll(ObjectOf(templ));
  }
  template <class T>
  static int CountPooled(T* templ) {
    return CountPooled(ObjectOf(templ));
  }
  template <class T>
  static int CountSpawned(T* templ) {
    return CountSpawned(ObjectOf(templ));
  }
  template <class T>
  static std::vector<sd::Ref<T>> GetPooled(T* templ, std::vector<sd::Ref<T>>* list, bool appendList) {
    return Components<T>(GetPooled(ObjectOf(templ), nullptr, false), list, appendList);
  }
  template <class T>
  static std::vector<sd::Ref<T>> GetSpawned(T* templ, std::vector<sd::Ref<T>>* list, bool appendList) {
    return Components<T>(GetSpawned(ObjectOf(templ), nullptr, false), list, appendList);
  }
  template <class T>
  static void DestroyPooled(T* templ) {
    DestroyPooled(ObjectOf(templ));
  }
  template <class T>
  static void DestroyAll(T* templ) {
    DestroyAll(ObjectOf(templ));
  }

  bool startupPoolsCreated() const { return startupPoolsCreated_; }
  // Back to a fresh start (part of the one reset).
  static void ResetStatics();

 protected:
  void Awake() override;
  void Start() override;

 private:
  template <class T>
  static sd::GameObject* ObjectOf(T* c) {
    if constexpr (std::is_same_v<T, sd::GameObject>)
      return c;
    else
      return c ? &c->gameObject() : nullptr;
  }
  template <class T>
  static std::vector<sd::Ref<T>> Components(const List& objects, std::vector<sd::Ref<T>>* list,
                                            bool appendList) {
    std::vector<sd::Ref<T>> out = list ? *list : std::vector<sd::Ref<T>>{};
    if (!appendList) out.clear();
    for (const auto& o : objects)
      if (o) out.emplace_back(o->GetComponent<T>());
    if (list) *list = out;
    return out;
  }

  struct Pool {
    sd::Ref<sd::GameObject> templ;
    List idle;  // in the order they were returned
  };
  struct Handed {
    sd::Ref<sd::GameObject> obj;
    std::uint64_t templ = 0;
  };
  static PoolManager& Live();
  Pool* PoolOf(sd::GameObject* templ);
  // Forgets handed-out instances that were destroyed elsewhere (with their scene).
  void DropDestroyed();
  void TakeBack(sd::GameObject* obj, std::uint64_t templ);
  static void RecycleWhere(bool all, sd::GameObject* templ);

  static inline List tempList;
  // Keyed by the template's instance id.
  std::map<std::uint64_t, Pool> pooledObjects;
  // Keyed by the instance's id, so enumeration follows the order in which clones were made.
  std::map<std::uint64_t, Handed> spawnedObjects;
  bool startupPoolsCreated_ = false;
};

inline std::vector<sd::EnumEntry> sd_enum_entries(PoolManager::StartupPoolMode*) {
  return {{"OnCreate", 0}, {"BeforeFirstFrame", 1}, {"CallManually", 2}};
}
