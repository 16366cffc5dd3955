#pragma once
// Scene queries and the physics settings of the current world (gravity, the trigger setting of
// queries, layer names and the layer collision matrix), which begin afresh with every world.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace sd {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
  UseGlobal,  // as Physics::queriesHitTriggers() says
  Ignore,
  Collide,
};

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;
};

class Physics {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int IgnoreRaycastLayer = 2;
  static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  static constexpr int AllLayers = ~0;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // Read at every fixed step; (0, -9.81, 0) in a new world.
  static Vector3 gravity();
  static void setGravity(const Vector3& gravity);
  // Whether queries that say UseGlobal hit triggers; on in a new world.
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);

  // The first collider along the ray within maxDistance whose layer is in layerMask. A collider
  // that contains the origin is not hit. Queries see the poses of the last fixed step (colliders
  // added or removed since are taken into account); SyncTransforms brings in later moves.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Raycast for what is only drawn, such as the end of a beam: the same colliders, filters and
  // poses, but boxes, spheres and capsules are met exactly, where Raycast's test may stop up to 0.01
  // short of them, so the point may lie that much further on. Its answer is for pictures only:
  // nothing that changes how the game plays may depend on it.
  static bool DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static void SyncTransforms();

  // Colliders on the two layers neither collide nor report to each other. All layers collide by
  // default.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  // Layer names: built-in ones unless set otherwise. Unknown names give -1, unnamed layers "".
  static std::string LayerToName(int layer);
  static int NameToLayer(std::string_view name);
  static void SetLayerName(int layer, std::string name);
  // Mask of the named layers; unknown names are left out.
  static int GetMask(std::initializer_list<std::string_view> names);

  // Routes the physics library's own heap use through these (tools that count allocations): the
  // slabs of its block pool and its large blocks. Set before the first physics object is made;
  // what was allocated before must stay freeable by them.
  static void SetHeapHooks(void* (*allocate)(size_t size), void (*release)(void* block));
};

}  // namespace sd
