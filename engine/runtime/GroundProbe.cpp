/*
 * Wraps a downward ray cast in a callable that captures nothing and so can outlive any caller; a
 * miss within maxDistance gives nullopt.
 */
#include "engine/runtime/GroundProbe.h"

#include "engine/physics/Physics.h"
#include "engine/runtime/GameSettings.h"

namespace sd {

GroundProbe PhysicsGroundProbe() {
  return [](const Vector3& from, float maxDistance) -> std::optional<GroundHit> {
    RaycastHit hit;
    if (!Physics::Raycast(from, Vector3(0, -1, 0), hit, maxDistance, ShadowGroundLayers(),
                          QueryTriggerInteraction::Ignore))
      return std::nullopt;
    return GroundHit{hit.point, hit.normal};
  };
}

}  // namespace sd
