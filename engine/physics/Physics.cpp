#include "engine/physics/Physics.h"

#include <array>
#include <cstdlib>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Resource.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/PhysicsWorld.h"

namespace sd {

namespace {

// Bullet's own heap use goes through a pool: the tree nodes and pair records a step makes and
// frees again are reused instead of coming from the heap each time. Installed before main, so
// that Bullet's blocks all pass through it (one made before is handed back to the heap).
BlockPool& BulletPool() {
  static BlockPool* pool = new BlockPool(std::malloc, std::free);  // never destroyed
  return *pool;
}
void* BulletGet(size_t size) { return BulletPool().Get(size); }
void BulletPut(void* block) { BulletPool().Put(block); }
const bool g_bulletPooled = [] {
  btAlignedAllocSetCustom(BulletGet, BulletPut);
  return true;
}();

// Layers not set here keep an empty name, which marks them as unnamed.
std::array<std::string, Physics::kLayerCount> DefaultLayerNames() {
  std::array<std::string, Physics::kLayerCount> n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

// A resource of the world.
struct Settings {
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  std::array<std::string, Physics::kLayerCount> names = DefaultLayerNames();
  std::array<std::uint32_t, Physics::kLayerCount> ignored{};  // bit b of [a]: a and b do not meet
  // Rises with every change of the matrix; above the 0 a new physics scene starts from, so the
  // scene takes the matrix in at its first sync.
  unsigned version = 1;
};

Settings& settings() { return WorldResource<Settings>::Get(); }

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics::kLayerCount; }

}  // namespace

namespace physics_detail {
bool LayersCollide(int a, int b) {
  // A layer out of range collides with everything, and the check keeps the index and the shift
  // below within bounds.
  if (!ValidLayer(a) || !ValidLayer(b)) return true;
  return (settings().ignored[static_cast<size_t>(a)] & (1u << b)) == 0;
}
unsigned LayerMatrixVersion() { return settings().version; }
}  // namespace physics_detail

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* physics = World::Get().Need<PhysicsWorld>();
  // Without a physics world the answer is false. On a miss `hit` is not written, so it keeps its
  // earlier contents.
  return physics && physics->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  PhysicsWorld* physics = World::Get().Need<PhysicsWorld>();
  return physics && physics->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

bool Physics::DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* physics = World::Get().Need<PhysicsWorld>();
  return physics && physics->DrawnRaycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* physics = World::Get().Need<PhysicsWorld>()) physics->SyncTransforms();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("Physics::IgnoreLayerCollision: layers {} and {} must be 0 to {}", a, b, kLayerCount - 1);
    return;
  }
  Settings& s = settings();
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  // Both rows change together, so this one row is enough to tell whether the call changed
  // anything.
  const std::uint32_t before = s.ignored[ua];
  if (ignore) {
    // For layers 4 and 5, row 4 gains bit 5 (32) and row 5 gains bit 4 (16). With a equal to b
    // both lines touch the same bit.
    s.ignored[ua] |= 1u << b;
    s.ignored[ub] |= 1u << a;
  } else {
    s.ignored[ua] &= ~(1u << b);
    s.ignored[ub] &= ~(1u << a);
  }
  // Repeating a setting already in force leaves the version alone, so readers are not made to
  // refresh for nothing.
  if (s.ignored[ua] != before) ++s.version;
}

// Layers out of range count as colliding, so this gives false for them.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !physics_detail::LayersCollide(a, b); }

std::string Physics::LayerToName(int layer) {
  return ValidLayer(layer) ? settings().names[static_cast<size_t>(layer)] : std::string();
}

int Physics::NameToLayer(std::string_view name) {
  // Otherwise an empty name would match the first unnamed layer.
  if (name.empty()) return -1;
  const auto& names = settings().names;
  // If two layers share a name, the lower number wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

void Physics::SetLayerName(int layer, std::string name) {
  if (!ValidLayer(layer)) {
    Log::Error("Physics::SetLayerName: layer {} must be 0 to {}", layer, kLayerCount - 1);
    return;
  }
  settings().names[static_cast<size_t>(layer)] = std::move(name);
}

int Physics::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  // With the default names, "Water" and "UI" give 16 | 32 = 48.
  for (std::string_view n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}

Vector3 Physics::gravity() { return settings().gravity; }
void Physics::setGravity(const Vector3& gravity) { settings().gravity = gravity; }
bool Physics::queriesHitTriggers() { return settings().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool hit) { settings().queriesHitTriggers = hit; }

void Physics::SetHeapHooks(void* (*allocate)(size_t), void (*release)(void*)) {
  (void)g_bulletPooled;
  BulletPool().SetUpstream(allocate, release);
}

}  // namespace sd
