/*
 * Keeps clones for reuse in two maps: pooledObjects holds the idle instances of each template,
 * spawnedObjects the handed-out ones with the id of the template they came from. Spawn moves an
 * instance from the first to the second and Recycle moves it back through TakeBack, provided
 * CreatePool has entered the template before. Awake or Start makes the startup pools, unless the
 * mode leaves that to a caller. The static operations reach both maps through Live().
 */
#include "game/services/PoolManager.h"

#include <algorithm>

SD_REGISTER_COMPONENT_BASE(PoolManager, sd::Behaviour)

SD_ON_RESET(PoolManager, ResetOrder::Game, &PoolManager::ResetStatics)

void PoolManager::ResetStatics() { tempList.clear(); }

void PoolManager::StartupPool::Describe(sd::RecordBuilder<StartupPool>& r) {
  // The record's field is called "template"; the member has a trailing underscore because that
  // word is reserved in C++.
  r.field("size", &StartupPool::size)
      .field("template", &StartupPool::template_)
      .field("prefab", &StartupPool::prefab);
}

sd::GameObject* PoolManager::StartupPool::Template() const {
  // A template set directly wins over the prefab; with neither the result is null, which
  // CreatePool ignores.
  if (template_) return template_.get();
  return prefab ? prefab->get() : nullptr;
}

void PoolManager::Register(sd::TypeBuilder<PoolManager>& t) {
  t.executionOrder(-120)
      .field("startupPoolMode", &PoolManager::startupPoolMode)
      .field("startupPools", &PoolManager::startupPools);
}

// ---- the manager's own life ---------------------------------------------------------------------

void PoolManager::Awake() {
  if (PoolManager* live = instance.get(); live && live != this) {
    // A later manager hands its startup pools over (or makes them now) and goes.
    if (!startupPools.empty()) {
      // CreatePool works on the live manager, so pools made here belong to it and outlast this
      // object.
      if (startupPoolMode == StartupPoolMode::OnCreate)
        CreateStartupPools(this);
      else
        live->startupPools.insert(live->startupPools.end(), startupPools.begin(), startupPools.end());
    }
    // Nothing of this object may be used after the immediate destroy, hence the return; the base
    // Awake below would also treat it as a duplicate.
    sd::DestroyImmediate(&gameObject());
    return;
  }
  // Must come first: it publishes this manager as the instance that the next line passes on.
  SingletonFreeAlive<PoolManager>::Awake();
  if (startupPoolMode == StartupPoolMode::OnCreate) CreateStartupPools(instance.get());
}

void PoolManager::Start() {
  // CallManually matches neither this test nor the one in Awake, so those pools wait for an
  // explicit CreateStartupPools call.
  if (startupPoolMode == StartupPoolMode::BeforeFirstFrame) CreateStartupPools(instance.get());
}

PoolManager& PoolManager::Live() { return *SingletonFree<PoolManager>::Instance(); }

void PoolManager::CreateStartupPools(PoolManager* pooling) {
  if (!pooling || pooling->startupPoolsCreated_) return;
  // Set before the loop, so a clone's creation hook that calls back here finds the work already
  // claimed.
  pooling->startupPoolsCreated_ = true;
  // A copy: making a pool does not change the list, but a clone's creation hooks could.
  const std::vector<StartupPool> pools = pooling->startupPools;
  // A template listed twice keeps its first size, as CreatePool skips one that has a pool: entries
  // of 5 and then 8 give 5 instances.
  for (const StartupPool& p : pools) CreatePool(p.Template(), p.size);
}

// ---- pools --------------------------------------------------------------------------------------

PoolManager::Pool* PoolManager::PoolOf(sd::GameObject* templ) {
  if (!templ) return nullptr;
  auto it = pooledObjects.find(templ->instanceId());
  // The pointer stays valid while other pools are added, because a std::map does not move its
  // elements.
  return it == pooledObjects.end() ? nullptr : &it->second;
}

void PoolManager::CreatePool(sd::GameObject* templ, int initialPoolSize) {
  PoolManager& m = Live();
  // An existing pool is left as it is: one made with size 3 does not grow when asked for again
  // with 10.
  if (!templ || m.PoolOf(templ)) return;
  Pool& pool = m.pooledObjects[templ->instanceId()];
  pool.templ = templ;
  if (initialPoolSize < 1) return;
  const bool active = templ->activeSelf();
  // Nothing below switches the new clones off, so they depend on the template being inactive while
  // it is copied. Its own state is saved first and put back afterwards, so a template that was
  // inactive stays inactive.
  templ->SetActive(false);
  while (static_cast<int>(pool.idle.size()) < initialPoolSize)
    pool.idle.emplace_back(sd::Instantiate(*templ, &m.transform()));
  templ->SetActive(active);
}

sd::GameObject* PoolManager::Spawn(sd::GameObject* templ, sd::Transform* parent, const sd::Vector3& position,
                                   const sd::Quaternion& rotation) {
  PoolManager& m = Live();
  if (!templ) {
    sd::Log::Error("PoolManager: Spawn without a template");
    return nullptr;
  }
  Pool* pool = m.PoolOf(templ);
  // This clone is not entered in spawnedObjects, so IsSpawned answers false for it and
  // CountSpawned leaves it out.
  if (!pool) {
    sd::GameObject* clone = sd::Instantiate(*templ, parent);
    clone->transform().setLocalPosition(position);
    clone->transform().setLocalRotation(rotation);
    return clone;
  }
  sd::GameObject* obj = nullptr;
  // Idle instances destroyed meanwhile (or about to be, at the end of this frame) are dropped.
  while (!obj && !pool->idle.empty()) {
    // Taken from the front while TakeBack adds at the end, so the instance idle longest goes
    // first: A, B, C returned in that order come out as A, B, C.
    obj = pool->idle.front().get();
    pool->idle.erase(pool->idle.begin());
    if (obj && obj->destroyPending()) obj = nullptr;
  }
  if (obj) {
    // The parent is set before the position and rotation, which are local to it, and activation
    // comes last, so code run by it sees the final placement.
    obj->transform().SetParent(parent, true);
    obj->transform().setLocalPosition(position);
    obj->transform().setLocalRotation(rotation);
    obj->SetActive(true);
  } else {
    obj = sd::Instantiate(*templ, parent);
    obj->transform().setLocalPosition(position);
    obj->transform().setLocalRotation(rotation);
  }
  // The template's id is stored because Recycle gets only the instance and needs the id to find
  // its pool.
  m.spawnedObjects[obj->instanceId()] = {obj, templ->instanceId()};
  return obj;
}

sd::GameObject* PoolManager::Spawn(sd::GameObject* templ, sd::Transform* parent,
                                   const sd::Vector3& position) {
  return Spawn(templ, parent, position, sd::Quaternion(1, 0, 0, 0));
}
sd::GameObject* PoolManager::Spawn(sd::GameObject* templ, const sd::Vector3& position,
                                   const sd::Quaternion& rotation) {
  return Spawn(templ, nullptr, position, rotation);
}
sd::GameObject* PoolManager::Spawn(sd::GameObject* templ, sd::Transform* parent) {
  return Spawn(templ, parent, sd::Vector3(0, 0, 0), sd::Quaternion(1, 0, 0, 0));
}
sd::GameObject* PoolManager::Spawn(sd::GameObject* templ, const sd::Vector3& position) {
  return Spawn(templ, nullptr, position, sd::Quaternion(1, 0, 0, 0));
}
sd::GameObject* PoolManager::Spawn(sd::GameObject* templ) {
  return Spawn(templ, nullptr, sd::Vector3(0, 0, 0), sd::Quaternion(1, 0, 0, 0));
}

void PoolManager::Recycle(sd::GameObject* obj) {
  PoolManager& m = Live();
  if (!obj || !obj->alive()) {
    sd::Log::Error("NullReference key on Recycle");
    return;
  }
  auto it = m.spawnedObjects.find(obj->instanceId());
  if (it != m.spawnedObjects.end()) {
    // The id is passed by value, so it remains usable after TakeBack erases the entry that the
    // iterator points to.
    m.TakeBack(obj, it->second.templ);
    return;
  }
  // Reached by clones made without a pool, and by an instance recycled a second time: its entry is
  // already gone, so it is destroyed and Spawn later drops it from the idle list.
  sd::Destroy(obj);
}

void PoolManager::TakeBack(sd::GameObject* obj, std::uint64_t templ) {
  sd::Log::Info("Recyvle");
  // The entry already exists: only instances of pooled templates are tracked, and no operation
  // here removes a pool.
  pooledObjects[templ].idle.emplace_back(obj);
  spawnedObjects.erase(obj->instanceId());
  obj->transform().SetParent(&transform(), true);
  obj->SetActive(false);
}

void PoolManager::DropDestroyed() {
  std::erase_if(spawnedObjects, [](const auto& e) { return !e.second.obj; });
}

void PoolManager::RecycleWhere(bool all, sd::GameObject* templ) {
  PoolManager& m = Live();
  m.DropDestroyed();
  tempList.clear();
  // With all false and a null template nothing matches, so nothing is recycled.
  for (auto& [id, h] : m.spawnedObjects)
    if (all || (templ && h.templ == templ->instanceId())) tempList.push_back(h.obj);
  // Recycle erases from spawnedObjects, so the matches are gathered before any is recycled. The
  // loop runs over a local copy because a hook that starts another bulk recycle would clear the
  // shared tempList.
  const List list = tempList;
  for (const auto& o : list) Recycle(o.get());
  tempList.clear();
}

void PoolManager::RecycleAll(sd::GameObject* templ) { RecycleWhere(false, templ); }
void PoolManager::RecycleAll() { RecycleWhere(true, nullptr); }

bool PoolManager::IsSpawned(sd::GameObject* obj) {
  PoolManager& m = Live();
  return obj && obj->alive() && m.spawnedObjects.count(obj->instanceId()) > 0;
}

int PoolManager::CountPooled(sd::GameObject* templ) {
  const Pool* pool = Live().PoolOf(templ);
  return pool ? static_cast<int>(pool->idle.size()) : 0;
}

int PoolManager::CountSpawned(sd::GameObject* templ) {
  PoolManager& m = Live();
  m.DropDestroyed();
  if (!templ) return 0;
  return static_cast<int>(std::count_if(m.spawnedObjects.begin(), m.spawnedObjects.end(), [&](const auto& e) {
    return e.second.templ == templ->instanceId();
  }));
}

int PoolManager::CountAllPooled() {
  int n = 0;
  for (const auto& [id, pool] : Live().pooledObjects) n += static_cast<int>(pool.idle.size());
  return n;
}

PoolManager::List PoolManager::GetPooled(sd::GameObject* templ, List* list, bool appendList) {
  List out = list ? *list : List{};
  // With a list holding A and a pool holding B and C, appending gives A, B, C and not appending
  // gives B, C. The caller's list, if there is one, ends up equal to the returned list.
  if (!appendList) out.clear();
  if (const Pool* pool = Live().PoolOf(templ)) out.insert(out.end(), pool->idle.begin(), pool->idle.end());
  if (list) *list = out;
  return out;
}

PoolManager::List PoolManager::GetSpawned(sd::GameObject* templ, List* list, bool appendList) {
  PoolManager& m = Live();
  m.DropDestroyed();
  List out = list ? *list : List{};
  if (!appendList) out.clear();
  if (templ)
    for (const auto& [id, h] : m.spawnedObjects)
      if (h.templ == templ->instanceId()) out.push_back(h.obj);
  if (list) *list = out;
  return out;
}

void PoolManager::DestroyPooled(sd::GameObject* templ) {
  Pool* pool = Live().PoolOf(templ);
  if (!pool) return;
  for (const auto& o : pool->idle)
    if (o) sd::Destroy(o.get());
  // Only the idle list is emptied. The pool entry stays, so instances still handed out can come
  // back and later spawns are still tracked.
  pool->idle.clear();
}

void PoolManager::DestroyAll(sd::GameObject* templ) {
  // The order matters: recycling first moves the handed-out instances into the idle list, which
  // the next call destroys. With 2 out and 3 idle all 5 go; the other way round the 2 would be
  // left idle.
  RecycleAll(templ);
  DestroyPooled(templ);
}
