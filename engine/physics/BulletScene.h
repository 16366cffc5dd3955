#pragma once
// Private to the physics module (only its .cpp files include it): the Bullet world and the
// records that tie components to Bullet objects.
//
// Layout in Bullet:
//  - a rigid body per live Rigidbody, its shape a compound of the solid colliders under it (one
//    that is kinematic and has none stays out of Bullet's world: it meets nothing, is hit by no
//    ray and moves only where its transform puts it, so it would only cost broad-phase work);
//  - a static collision object per collider without a body (solid or trigger);
//  - a kinematic "follower" object per trigger collider under a body, moved with the body each step.
// Bodies and followers are in the body group, which meets everything; static objects only meet
// the body group (Bullet's default groups never pair kinematic with static objects).
//
// Trigger pairs of spheres, capsules and boxes skip Bullet's narrow phase: their distance is worked
// out directly (Overlap.h) and kept as a touch while it is under Bullet's contact breaking
// threshold, just as Bullet would keep contact points. Solid pairs, and trigger pairs of two boxes
// or other shapes, go through Bullet's own tests.
//
// Sync only redoes what changed: a collider whose object, settings and transforms (world version)
// are as they were keeps its Bullet object and frame, and so does a part or follower whose body
// alone moved. An inline test finds the unchanged colliders without calling into the full sync;
// on a step where no object came, went or changed its activity and no collider changed a setting
// (Object::lifeVersion, Collider::settingsVersion), it reads only each collider's layer and the
// versions of its transforms.
//
// A static collider that moves gets its box in the broad phase only once a body or trigger
// follower comes within kNearMargin of it before a step. Far hazards therefore cost no broad-phase
// updates; what Bullet finds is unchanged, since no pair with a far volume can touch. Ray casts
// offer such colliders by their own boxes instead of the broad phase's.
//
// Nor is the new pose of such a collider worked out while it is far from everything: the sync
// keeps the local values of its transforms (to the root) and a box that holds the collider
// wherever they put it, found from how far each value moved since the pose Bullet has. Only once
// that box comes near a body or follower, a ray crosses it, or a pair in the broad phase could
// read the old pose is the pose made, from the kept values: the same pose the sync would have made.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace sd {
class Behaviour;
class GameObject;
class Transform;
}  // namespace sd

namespace sd::physics_detail {

constexpr int kStaticGroup = 1 << 6;
constexpr int kBodyGroup = 1 << 7;
// Stored in btCollisionObject::userIndex to tell what userPointer points at.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Largest length handed to Bullet for an unbounded ray.
constexpr float kMaxRayLength = 1e5f;
// A new solid pair counts once its shapes are this close; a trigger pair needs real overlap.
constexpr float kContactOffset = 0.01f;
// A static collider's broad-phase box is brought up to date before a step once it comes this close
// to the box of a body or follower: far more than anything moves in a step.
constexpr float kNearMargin = 2.0f;

// Position, rotation and scale, composed parent by parent like Transform does.
struct Pose {
  Vector3 p{0, 0, 0};
  Quaternion q{1, 0, 0, 0};
  Vector3 s{1, 1, 1};
};
inline Pose Compose(const Pose& parent, const Pose& child) {
  return {parent.p + parent.q * (parent.s * child.p), parent.q * child.q, parent.s * child.s};
}

struct ShapeKey {
  ShapeKind kind = ShapeKind::Box;
  Vector3 dims{0, 0, 0};  // box: half extents; sphere: radius; capsule: radius, full height, axis
  bool operator==(const ShapeKey& o) const { return kind == o.kind && dims == o.dims; }
};

struct BodyProxy;

struct ColliderProxy {
  enum class Mode { None, Static, Part, Follower };
  Collider* owner = nullptr;
  std::uint64_t id = 0;
  Mode mode = Mode::None;
  BodyProxy* body = nullptr;
  bool trigger = false;
  int layer = 0;
  ShapeKey key;
  // Shape frame: in the world (static) or in the body's frame (part, follower).
  Vector3 framePos{0, 0, 0};
  Quaternion frameRot{1, 0, 0, 0};
  bool frameMoved = false;
  int partIndex = -1;
  // Static: the broad phase still has the box of an older pose; `lo`, `hi` are the box of the
  // object's pose now.
  bool stale = false;
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  // Static: the transforms from the collider's object to the root and the local values the
  // object's pose was made from (none kept for a longer chain), the shape's centre as placed in
  // the frame of the root-most transform's parent, and a radius that holds the shape round it.
  struct Link {
    const Transform* t = nullptr;
    std::uint64_t version = 0;  // the transform's local version for these values
    Vector3 p{0, 0, 0};
    Quaternion q{1, 0, 0, 0};
    Vector3 s{1, 1, 1};
    float span = 0;     // Span(p)
    float stretch = 1;  // the largest size of a scale
  };
  static constexpr int kLinkRoom = 6;
  std::array<Link, kLinkRoom> links;
  int linkCount = 0;
  int bodyLink = 0;  // part, follower: the link of the body's object
  Vector3 scaledCenter{0, 0, 0};
  float radius = 0;
  // Static and stale: the transforms moved since the object's pose was made, and the pose for
  // their local values at the last sync (`nowPos`, `nowRot`) is not made yet; `reachLo`,
  // `reachHi` hold the collider's box at that pose.
  bool pending = false;
  std::array<Vector3, kLinkRoom> nowPos;
  std::array<Quaternion, kLinkRoom> nowRot;
  std::array<std::uint64_t, kLinkRoom> nowVersion;
  btVector3 reachLo{0, 0, 0}, reachHi{0, 0, 0};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static and follower
  float breaking = 0;                         // Bullet's contact breaking threshold for the shape
  // What the last sync was made from; when all of it is unchanged the sync keeps everything.
  bool synced = false;
  const GameObject* go = nullptr;  // the collider's object, from the first sync on
  bool wasActive = false;
  bool sourceTrigger = false;
  int sourceLayer = 0;
  unsigned revision = 0;
  std::uint64_t version = 0;  // world version of the collider's transform
};

struct BodyProxy {
  Rigidbody* owner = nullptr;
  GameObject* go = nullptr;
  std::uint64_t id = 0;
  int tag = 0;  // shared with the body's followers so they never pair with it
  bool want = false;
  bool dirty = true;
  bool inWorld = false;  // made and synced (in Bullet's world when `added`)
  bool added = false;
  bool kinematic = false;
  int layer = 0;
  float mass = 0;
  std::vector<ColliderProxy*> parts, nextParts;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  Vector3 setPos{0, 0, 0};  // kinematic: pose last pushed to Bullet
  Quaternion setRot{1, 0, 0, 0};
  Vector3 writtenLocalPos{0, 0, 0};  // dynamic: local pose last written back to the transform
  Quaternion writtenLocalRot{1, 0, 0, 0};
  bool written = false;
  Vector3 stepVelocity{0, 0, 0};  // linear velocity during the last step
  float breaking = 0;             // Bullet's contact breaking threshold for the compound
  std::uint64_t version = 0;      // world version of the body's transform at the last sync
  bool moved = true;              // Bullet's pose of the body changed since its followers were placed
};

// A pair of colliders touching after a step; `lo` has the smaller instance id.
struct PairKey {
  std::uint64_t lo = 0, hi = 0;
  bool trigger = false;
  auto operator<=>(const PairKey&) const = default;  // NOLINT(modernize-use-nullptr): a false report
};

// One contact manifold between two colliders after a step, or a trigger pair within Bullet's
// breaking threshold (no manifold).
struct Touch {
  PairKey key;
  ColliderProxy* a = nullptr;  // the lower id
  ColliderProxy* b = nullptr;
  const btPersistentManifold* manifold = nullptr;
  bool aIsBody0 = true;
  float minDistance = 0;
};

// Where a touch goes when touches are sorted by pair (a pair's two ids name it; its trigger flag
// follows from them), then by the order found.
struct TouchOrder {
  std::uint64_t lo, hi;
  size_t index;
};

// An object a ray's box test found, waiting for the exact test.
struct RayCandidate {
  double nearest;  // no hit on it comes before this fraction of the ray
  int found;       // the order the broad phase found it in
  const btCollisionObject* object;
};

// Entry callbacks gathered after a step, delivered once Bullet is done.
struct PendingEntry {
  PairKey key;
  Ref<Collider> a, b;                // a: the lower id
  Ref<GameObject> bodyOfA, bodyOfB;  // objects of the bodies the colliders belong to, if any
  Collision forA, forB;              // filled for solid pairs
};

// Layer matrix kept by Physics.
bool LayersCollide(int a, int b);
unsigned LayerMatrixVersion();

inline btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

class BulletScene {
 public:
  BulletScene();
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);

  // Components and poses into Bullet.
  void Sync();
  void Step(float dt);
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
               int layerMask, QueryTriggerInteraction triggers);
  // Raycast for what is only drawn (DrawnRay.cpp).
  bool DrawnRaycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers);
  int objectCount() const { return world_->getNumCollisionObjects(); }
  // A component came or went since the last sync.
  bool structureChanged() const { return structureChanged_; }
  // Every sync looks at every collider in full, without the quick test that skips what is as it
  // was: the reference the quick way must agree with.
  void SetThorough(bool on) { thorough_ = on; }
  // What Bullet holds, one line an object in its order (what it stands for, flags, groups, layer,
  // pose and broad-phase box, floats in hex), then the broad phase's pairs in their order.
  std::string Holding() const;

  // The collider a Bullet object (and compound child) stands for; nullptr when gone.
  static ColliderProxy* Resolve(const btCollisionObject* o, int childIndex);
  // Whether a ray with this layer mask and trigger setting may meet the collider.
  static bool RayAccepts(const ColliderProxy& cp, int layerMask, bool hitTriggers);

  // From the broad phase, for a pair that needs a narrow test: true when it is a trigger pair this
  // scene measured itself, false to leave it to Bullet.
  bool MeasureTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1);

 private:
  // Appends a touch for two convex parts placed in the world when they are within `threshold`.
  bool MeasureParts(ColliderProxy* c0, const btCollisionShape& s0, const btTransform& w0, ColliderProxy* c1,
                    const btCollisionShape& s1, const btTransform& w1, btScalar threshold);
  // `followTried`: FollowMove was tried and failed.
  void SyncCollider(ColliderProxy& cp, bool rebuildAll, bool bodiesChanged, bool followTried = false);
  // A collider whose transforms alone moved, to world version `version`: a static one's pose
  // waits (Defer), a part or follower keeps its frame (FrameKept). False when that does not
  // hold, which takes the full sync.
  bool FollowMove(ColliderProxy& cp, std::uint64_t version);
  void SyncBody(BodyProxy& b, bool rebuildAll);
  void PushDynamics(BodyProxy& b);
  void WriteBack(BodyProxy& b, float dt);
  void Detach(ColliderProxy& cp);
  void Attach(ColliderProxy& cp);
  // A static collider moved: its broad-phase box waits until something comes near.
  void MarkStale(ColliderProxy& cp);
  // A static collider whose transforms moved and that is not to be rebuilt: keeps the local values
  // of this sync and leaves its pose pending. False when the chain of transforms or a scale
  // changed, which takes the full sync.
  bool Defer(ColliderProxy& cp, const Transform& t);
  // A part or follower whose transforms below its body's object are as its frame was made from,
  // and whose scales from there up are too: its frame stays.
  static bool FrameKept(const ColliderProxy& cp, const Transform& t);
  // Makes a pending collider's pose from the values kept at the last sync.
  void Place(ColliderProxy& cp);
  void Refresh(ColliderProxy& cp);
  // Brings the broad-phase boxes of the stale colliders near any body or follower up to date.
  void RefreshNearBodies();
  void RemoveBody(BodyProxy& b);
  BodyProxy* LiveBodyOf(const GameObject* go) const;
  // Calls `offer` with each object a ray from `from` to `to` may meet, in the order Bullet's broad
  // phase would find them, then the static colliders whose broad-phase boxes wait (placing a pending
  // one the ray could meet). Defined in RayWalk.h.
  template <class Offer>
  void ForEachRayFind(const btVector3& from, const btVector3& to, Offer&& offer);
  // Fills entries_.
  void FindEntries();
  static PendingEntry MakeEntry(const Touch* first, const Touch* last);
  // Entries whose colliders were gone or disabled by then are forgotten, to be reported later.
  void Deliver();

  // Bullet's parts, in construction order (destroyed in reverse).
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<ColliderProxy>> colliders_;  // in the order they were made
  std::vector<std::unique_ptr<BodyProxy>> bodies_;
  std::vector<BodyProxy*> liveBodies_;                           // in the order bodies_ has them
  std::vector<std::pair<const GameObject*, size_t>> bodyIndex_;  // into liveBodies_, by object
  std::uint64_t bodyFilter_ = 0;  // a bit per live body's object (BodyBit): most objects own none
  std::vector<ColliderProxy*> followers_;
  std::vector<ColliderProxy*> stale_;                       // static colliders whose broad-phase boxes wait
  std::vector<std::pair<btVector3, btVector3>> nearBoxes_;  // bodies' and followers' boxes, widened
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // may still sit in a compound until its rebuild
  std::vector<PairKey> touching_;                           // sorted
  std::vector<PairKey> nextTouching_;
  std::vector<Touch> touches_;  // after a step, by pair
  std::vector<Touch> found_;    // after a step, in the order found
  std::vector<TouchOrder> sortKeys_;
  std::vector<Touch> triggerTouches_;  // measured during the step
  std::vector<PendingEntry> entries_;
  std::vector<Ref<Behaviour>> receivers_;
  std::vector<PairKey> undelivered_;
  std::vector<RayCandidate> rayCandidates_;
  unsigned layerVersion_ = 0;
  std::uint64_t lifeSeen_ = 0, settingsSeen_ = 0;  // Object::lifeVersion, Collider::settingsVersion
  int nextTag_ = 1;
  bool structureChanged_ = true;
  bool thorough_ = false;
};

}  // namespace sd::physics_detail
