#pragma once
// Private to the physics module: distances between the shapes of trigger pairs, worked out
// directly instead of by Bullet's general convex tests.
//
// Bullet treats each convex shape as a core grown by a margin: a sphere is a point grown by its
// radius, a capsule a segment grown by its radius, a box a smaller box (the half extents less the
// margin) grown by the margin. The same cores and margins are used here, so a pair overlaps here
// exactly when it does in Bullet's exact tests.
#include <btBulletCollisionCommon.h>

namespace sd::physics_detail {

struct Core {
  enum class Kind { Point, Segment, Box };
  Kind kind = Kind::Point;
  btVector3 a{0, 0, 0}, b{0, 0, 0};  // point a; segment a to b (world)
  btTransform frame;                 // box: its world frame
  btVector3 half{0, 0, 0};           // box: core half extents
  btScalar radius = 0;
};

// The core of a sphere, capsule or box placed at `world`; false for any other shape.
bool CoreOf(const btCollisionShape& shape, const btTransform& world, Core& out);

// Signed distance between the grown shapes (negative when they overlap); false when both are
// boxes, which are left to Bullet.
bool SignedDistance(const Core& x, const Core& y, double& distance);

}  // namespace sd::physics_detail
