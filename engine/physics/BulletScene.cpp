// Keeping Bullet in step with the components, and the fixed step itself.
#include "engine/physics/BulletScene.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Overlap.h"

namespace sd::physics_detail {

namespace {

// Sends trigger pairs to the scene's own measure and the rest to Bullet's narrow phase.
class Dispatcher final : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, BulletScene& scene)
      : btCollisionDispatcher(config), scene_(scene) {
    setNearCallback(&Near);
  }

 private:
  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) {
      if (!dispatcher.needsCollision(o0, o1)) return;
      if (static_cast<Dispatcher&>(dispatcher).scene_.MeasureTriggerPair(o0, o1)) {
        if (pair.m_algorithm) {  // the pair had gone to Bullet before: its contacts go
          pair.m_algorithm->~btCollisionAlgorithm();
          dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
          pair.m_algorithm = nullptr;
        }
        return;
      }
    }
    defaultNearCallback(pair, dispatcher, info);
  }

  BulletScene& scene_;
};

// Consulted by Bullet for each pair of overlapping bounding boxes: groups and masks, never a body
// with its own trigger followers, and the layer matrix.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (oa->getUserIndex2() != 0 && oa->getUserIndex2() == ob->getUserIndex2()) return false;
    return LayersCollide(oa->getUserIndex3(), ob->getUserIndex3());
  }
};

// A bit standing for an object in a 64-bit filter of objects.
std::uint64_t BodyBit(const GameObject* go) {
  const auto a = reinterpret_cast<std::uintptr_t>(go);
  return std::uint64_t{1} << (((a >> 4) ^ (a >> 10)) & 63);
}

Pose LocalPose(const Transform& t) { return {t.localPosition(), t.localRotation(), t.localScale()}; }

Pose WorldPose(const Transform& t) {
  Pose p = LocalPose(t);
  for (const Transform* cur = t.parent(); cur; cur = cur->parent()) p = Compose(LocalPose(*cur), p);
  return p;
}

ShapeKey KeyOf(const Collider& c, const Vector3& worldScale) {
  const Vector3 s = glm::abs(worldScale);
  ShapeKey k;
  k.kind = c.shapeKind();
  switch (k.kind) {
    case ShapeKind::Box: k.dims = 0.5f * static_cast<const BoxCollider&>(c).size() * s; break;
    case ShapeKind::Sphere:
      k.dims = Vector3(static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}), 0, 0);
      break;
    case ShapeKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = cap.direction();
      const float r = cap.radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float h = std::max(cap.height() * s[axis], 2 * r);
      k.dims = Vector3(r, h, static_cast<float>(axis));
      break;
    }
  }
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
  switch (k.kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(Bt(k.dims));
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * std::min({k.dims.x, k.dims.y, k.dims.z})));
      return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(k.dims.x);
    case ShapeKind::Capsule: {
      const float r = k.dims.x, cylinder = k.dims.y - 2 * r;
      switch (static_cast<int>(k.dims.z)) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default: return std::make_unique<btCapsuleShape>(r, cylinder);
      }
    }
  }
  return nullptr;
}

btTransform Frame(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q), Bt(p)); }

using math::SameBits;

// The quick test of a sync: how a collider stands against what the last sync found. Kept: its
// object, settings and transforms are as they were; Moved: only its transforms changed (their
// world version is put in `version`); Changed: anything else. `statesKept`: no object came, went
// or changed its activity and no collider changed its settings since the last sync, which then
// found every collider as it is now but for its layer and transforms. Inline, since it runs for
// every collider every step and mostly finds it kept.
enum class Look { Kept, Moved, Changed };
inline Look Compare(const ColliderProxy& cp, bool statesKept, std::uint64_t& version) {
  if (!cp.synced) return Look::Changed;
  const GameObject& g = *cp.go;
  if (statesKept) {
    if (!cp.wasActive) return Look::Kept;
  } else {
    const Collider& c = *cp.owner;
    const bool active = c.alive() && g.live() && c.enabled() && g.activeInHierarchy();
    if (active != cp.wasActive) return Look::Changed;
    if (!active) return Look::Kept;
    if (c.revision() != cp.revision || c.isTrigger() != cp.sourceTrigger) return Look::Changed;
  }
  if (g.layer != cp.sourceLayer) return Look::Changed;
  const Transform* t = &g.transform();
  version = t->localVersion();
  for (t = t->parent(); t; t = t->parent()) version = std::max(version, t->localVersion());
  return version == cp.version ? Look::Kept : Look::Moved;
}

// Never less than the vector's length.
float Span(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// A radius round the shape's centre that holds it, with Bullet's collision margin.
float BoundingRadius(const ShapeKey& k) {
  constexpr float kMargin = 0.1f;  // above Bullet's 0.04
  switch (k.kind) {
    case ShapeKind::Box: return glm::length(k.dims) + kMargin;
    case ShapeKind::Sphere: return k.dims.x + kMargin;
    case ShapeKind::Capsule: return std::max(k.dims.x, 0.5f * k.dims.y) + kMargin;
  }
  return 0;
}

Vector3 AxisFactors(RigidbodyConstraints c, int firstBit) {
  const int bits = static_cast<int>(c) >> firstBit;
  return {bits & 1 ? 0.0f : 1.0f, bits & 2 ? 0.0f : 1.0f, bits & 4 ? 0.0f : 1.0f};
}

// The pair cache grows its list and its hash table together, one doubling at a time, as pairs
// come. Adding then removing as many placeholder pairs as a course can hold leaves both at their
// full size, so that no step of a race grows them. The list's order depends only on the order
// pairs come and go, never on its size, so what a step finds is the same.
constexpr int kPairRoom = 1024;  // level 30 holds about 20 at most
void RoomForPairs(btOverlappingPairCache& cache) {
  std::vector<btBroadphaseProxy> proxies(kPairRoom + 1);
  for (size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_uniqueId = -1 - static_cast<int>(i);
    proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;  // they meet each other
  }
  for (int i = 1; i <= kPairRoom; ++i)
    cache.addOverlappingPair(&proxies[0], &proxies[static_cast<size_t>(i)]);
  for (int i = 1; i <= kPairRoom; ++i)
    cache.removeOverlappingPair(&proxies[0], &proxies[static_cast<size_t>(i)], nullptr);
}

}  // namespace

BulletScene::BulletScene()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), *this)),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<PairFilter>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())) {
  RoomForPairs(*world_->getPairCache());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects are marked sleeping and their boxes updated when they move; bodies and
  // followers never sleep, so Bullet updates theirs.
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(btVector3(0, 0, 0));  // each body gets its own
}

BulletScene::~BulletScene() {
  for (auto& cp : colliders_)
    if (cp->object && cp->object->getBroadphaseHandle()) world_->removeCollisionObject(cp->object.get());
  for (auto& b : bodies_)
    if (b->inWorld && b->added) world_->removeRigidBody(b->body.get());
}

// ---------------------------------------------------------------------------------------------
// Components coming and going

void BulletScene::Add(Collider& c) {
  auto cp = std::make_unique<ColliderProxy>();
  cp->owner = &c;
  cp->id = c.instanceId();
  colliders_.push_back(std::move(cp));
  structureChanged_ = true;
}

void BulletScene::Remove(Collider& c) {
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& p) { return p->owner == &c; });
  if (it == colliders_.end()) return;
  Detach(**it);
  if ((*it)->shape) retired_.push_back(std::move((*it)->shape));
  colliders_.erase(it);
  structureChanged_ = true;
}

void BulletScene::Add(Rigidbody& b) {
  auto bp = std::make_unique<BodyProxy>();
  bp->owner = &b;
  bp->id = b.instanceId();
  bp->tag = nextTag_++;
  bodies_.push_back(std::move(bp));
  structureChanged_ = true;
}

void BulletScene::Remove(Rigidbody& b) {
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& p) { return p->owner == &b; });
  if (it == bodies_.end()) return;
  BodyProxy* bp = it->get();
  for (auto& cp : colliders_)
    if (cp->body == bp) Detach(*cp);
  if (bp->inWorld && bp->added) world_->removeRigidBody(bp->body.get());
  bodies_.erase(it);
  liveBodies_.clear();
  bodyIndex_.clear();
  followers_.clear();
  structureChanged_ = true;
}

void BulletScene::Detach(ColliderProxy& cp) {
  if (cp.stale) {
    stale_.erase(std::find(stale_.begin(), stale_.end(), &cp));
    cp.stale = false;
  }
  cp.pending = false;
  if (cp.object) {
    if (cp.object->getBroadphaseHandle()) world_->removeCollisionObject(cp.object.get());
    cp.object.reset();
  }
  if (cp.mode == ColliderProxy::Mode::Part && cp.body) {
    cp.body->dirty = true;
    auto& parts = cp.body->parts;
    if (cp.partIndex >= 0 && cp.partIndex < static_cast<int>(parts.size()) &&
        parts[static_cast<size_t>(cp.partIndex)] == &cp)
      parts[static_cast<size_t>(cp.partIndex)] = nullptr;
  }
  cp.partIndex = -1;
  cp.mode = ColliderProxy::Mode::None;
  cp.body = nullptr;
}

void BulletScene::Attach(ColliderProxy& cp) {
  if (cp.mode == ColliderProxy::Mode::Part) {
    cp.body->dirty = true;
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(cp.shape.get());
  cp.breaking = cp.shape->getContactBreakingThreshold(gContactBreakingThreshold);
  obj->setUserPointer(&cp);
  obj->setUserIndex(kColliderObject);
  obj->setUserIndex3(cp.layer);
  const int noResponse = cp.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (cp.mode == ColliderProxy::Mode::Static) {
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | noResponse);
    obj->setWorldTransform(Frame(cp.framePos, cp.frameRot));
    obj->forceActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(obj.get(), kStaticGroup, kBodyGroup);
  } else {
    // Added once its body has its pose for this step (see Sync).
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->setUserIndex2(cp.body->tag);
    obj->forceActivationState(DISABLE_DEACTIVATION);
  }
  cp.object = std::move(obj);
}

void BulletScene::MarkStale(ColliderProxy& cp) {
  cp.object->getCollisionShape()->getAabb(cp.object->getWorldTransform(), cp.lo, cp.hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  cp.lo -= threshold;
  cp.hi += threshold;
  if (cp.stale) return;
  cp.stale = true;
  stale_.push_back(&cp);
}

// Inlined into FollowMove, its one caller, which runs for every moving hazard every step.
[[gnu::always_inline]] inline bool BulletScene::Defer(ColliderProxy& cp, const Transform& leaf) {
  // How far the collider's centre can have gone from where its pose was made, working from its own
  // object to the root: `shift` bounds the move of the point each transform places (the one below
  // it placed at its position), `reach` how far that point lies from the transform's origin, and
  // `turn` the change of all the rotations together. A rotation by q against one by q' moves a
  // vector v by at most 2|q - q'||v|. Lengths are taken as sums of the components' sizes, which
  // are never shorter.
  float shift = 0, reach = 0, turn = 0;
  bool moved = false;
  const Transform* t = &leaf;
  for (int i = 0; i < cp.linkCount; ++i, t = t->parent()) {
    const auto k = static_cast<size_t>(i);
    const ColliderProxy::Link& l = cp.links[k];
    if (t != l.t) return false;
    const std::uint64_t version = t->localVersion();
    cp.nowVersion[k] = version;
    if (version == l.version) {  // as the pose was made from
      shift *= l.stretch;
      reach = l.span + l.stretch * reach;
      continue;
    }
    const Vector3 s = t->localScale();
    if (!SameBits(s, l.s)) return false;
    const Vector3 p = t->localPosition();
    const Quaternion q = t->localRotation();
    cp.nowPos[k] = p;
    cp.nowRot[k] = q;
    const float dp = Span(p - l.p);
    const float dq =
        std::fabs(q.w - l.q.w) + std::fabs(q.x - l.q.x) + std::fabs(q.y - l.q.y) + std::fabs(q.z - l.q.z);
    moved = moved || !SameBits(p, l.p) || !SameBits(q, l.q);
    shift = dp + l.stretch * (shift + 2 * dq * reach);
    reach = Span(p) + l.stretch * reach;
    turn += dq;
  }
  if (t) return false;                     // the chain grew at its root
  if (!moved && !cp.pending) return true;  // every value back where the pose was made from
  // Rounding in the poses themselves is far below the slack added here.
  const float slack = 1e-3f * (1 + reach + Span(cp.framePos));
  const float r = shift + 2 * turn * Span(cp.scaledCenter) + cp.radius + gContactBreakingThreshold + slack;
  const btVector3 at = Bt(cp.framePos), out(r, r, r);
  cp.reachLo = at - out;
  cp.reachHi = at + out;
  cp.pending = true;
  if (!cp.stale) {
    cp.stale = true;
    stale_.push_back(&cp);
  }
  return true;
}

bool BulletScene::FrameKept(const ColliderProxy& cp, const Transform& leaf) {
  const Transform* t = &leaf;
  for (int i = 0; i < cp.linkCount; ++i, t = t->parent()) {
    const ColliderProxy::Link& l = cp.links[static_cast<size_t>(i)];
    if (t != l.t) return false;
    if (t->localVersion() == l.version) continue;
    if (i < cp.bodyLink || !SameBits(t->localScale(), l.s)) return false;
  }
  return !t;
}

void BulletScene::Place(ColliderProxy& cp) {
  // The pose the walk in SyncCollider makes, from the same values in the same order.
  Pose world;
  for (int i = 0; i < cp.linkCount; ++i) {
    const auto k = static_cast<size_t>(i);
    ColliderProxy::Link& l = cp.links[k];
    if (cp.nowVersion[k] != l.version) {
      l.version = cp.nowVersion[k];
      l.p = cp.nowPos[k];
      l.q = cp.nowRot[k];
      l.span = Span(l.p);
    }
    world = Compose({l.p, l.q, l.s}, world);
  }
  cp.pending = false;
  const Vector3 pos = world.p + world.q * cp.scaledCenter;
  const Quaternion rot = world.q;
  if (pos == cp.framePos && rot == cp.frameRot) return;
  cp.framePos = pos;
  cp.frameRot = rot;
  cp.object->setWorldTransform(Frame(pos, rot));
  MarkStale(cp);
}

void BulletScene::Refresh(ColliderProxy& cp) {
  world_->updateSingleAabb(cp.object.get());
  cp.stale = false;
}

void BulletScene::RefreshNearBodies() {
  if (stale_.empty()) return;
  nearBoxes_.clear();
  const btVector3 margin(kNearMargin, kNearMargin, kNearMargin);
  auto add = [&](const btCollisionObject& o) {
    if (const btBroadphaseProxy* p = o.getBroadphaseHandle())
      nearBoxes_.emplace_back(p->m_aabbMin - margin, p->m_aabbMax + margin);
  };
  for (BodyProxy* b : liveBodies_)
    if (b->inWorld && b->added) add(*b->body);
  for (ColliderProxy* f : followers_) add(*f->object);
  // A box that misses the box round all of them misses each.
  btVector3 allLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), allHi = -allLo;
  for (const auto& [lo, hi] : nearBoxes_) {
    allLo.setMin(lo);
    allHi.setMax(hi);
  }
  auto near = [&](const btVector3& lo, const btVector3& hi) {
    if (!TestAabbAgainstAabb2(lo, hi, allLo, allHi)) return false;
    for (const auto& [nearLo, nearHi] : nearBoxes_)
      if (TestAabbAgainstAabb2(lo, hi, nearLo, nearHi)) return true;
    return false;
  };
  size_t kept = 0;
  for (ColliderProxy* cp : stale_) {
    if (cp->pending) {
      // Its pose is made once it could be near, or once the box the broad phase still has for it
      // could pair it with a body or follower, whose narrow test reads the pose.
      const btDbvtVolume& leaf =
          static_cast<const btDbvtProxy*>(cp->object->getBroadphaseHandle())->leaf->volume;
      btVector3 lo = cp->reachLo, hi = cp->reachHi;
      lo.setMin(leaf.Mins());
      hi.setMax(leaf.Maxs());
      if (!near(lo, hi)) {
        stale_[kept++] = cp;
        continue;
      }
      Place(*cp);
    }
    if (near(cp->lo, cp->hi))
      Refresh(*cp);
    else
      stale_[kept++] = cp;
  }
  stale_.resize(kept);
}

void BulletScene::RemoveBody(BodyProxy& b) {
  if (b.added) world_->removeRigidBody(b.body.get());
  b.added = false;
  b.inWorld = false;
  b.dirty = true;
}

BodyProxy* BulletScene::LiveBodyOf(const GameObject* go) const {
  // The first live body of the object, as a walk over liveBodies_ would find it.
  if (!(bodyFilter_ & BodyBit(go))) return nullptr;
  auto it = std::lower_bound(bodyIndex_.begin(), bodyIndex_.end(), go,
                             [](const std::pair<const GameObject*, size_t>& e, const GameObject* g) {
                               return std::less<const GameObject*>()(e.first, g);
                             });
  return it != bodyIndex_.end() && it->first == go ? liveBodies_[it->second] : nullptr;
}

ColliderProxy* BulletScene::Resolve(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto& parts = static_cast<const BodyProxy*>(o->getUserPointer())->parts;
  if (childIndex < 0 || childIndex >= static_cast<int>(parts.size())) childIndex = parts.size() == 1 ? 0 : -1;
  return childIndex < 0 ? nullptr : parts[static_cast<size_t>(childIndex)];
}

// ---------------------------------------------------------------------------------------------
// Sync

void BulletScene::Sync() {
  const unsigned layers = LayerMatrixVersion();
  const bool rebuildAll = layers != layerVersion_;
  layerVersion_ = layers;

  bool bodiesChanged = structureChanged_ || rebuildAll;
  for (auto& b : bodies_) {
    b->go = &b->owner->gameObject();
    const bool want = b->owner->alive() && b->go->live() && b->go->activeInHierarchy();
    bodiesChanged = bodiesChanged || want != b->want;
    b->want = want;
    b->nextParts.clear();
    if (!want && b->inWorld) RemoveBody(*b);
  }
  if (bodiesChanged) {
    liveBodies_.clear();
    bodyIndex_.clear();
    bodyFilter_ = 0;
    for (auto& b : bodies_)
      if (b->want) {
        bodyIndex_.emplace_back(b->go, liveBodies_.size());
        bodyFilter_ |= BodyBit(b->go);
        liveBodies_.push_back(b.get());
      }
    std::sort(bodyIndex_.begin(), bodyIndex_.end(), [](const auto& x, const auto& y) {
      return std::less<const GameObject*>()(x.first, y.first) || (x.first == y.first && x.second < y.second);
    });
  }
  followers_.clear();
  const bool full = rebuildAll || bodiesChanged;
  const std::uint64_t life = Object::lifeVersion(), settings = Collider::settingsVersion();
  const bool statesKept = life == lifeSeen_ && settings == settingsSeen_;
  lifeSeen_ = life;
  settingsSeen_ = settings;
  for (auto& owned : colliders_) {
    ColliderProxy& cp = *owned;
    std::uint64_t version = 0;
    const Look look = full || thorough_ ? Look::Changed : Compare(cp, statesKept, version);
    if (look == Look::Kept) {
      // Made from what it was made from last time: everything stays.
      cp.frameMoved = false;
      if (cp.mode == ColliderProxy::Mode::Part)
        cp.body->nextParts.push_back(&cp);
      else if (cp.mode == ColliderProxy::Mode::Follower)
        followers_.push_back(&cp);
      continue;
    }
    if (look == Look::Moved && FollowMove(cp, version)) continue;
    SyncCollider(cp, rebuildAll, bodiesChanged, look == Look::Moved);
  }
  for (BodyProxy* b : liveBodies_) SyncBody(*b, rebuildAll);
  for (ColliderProxy* f : followers_) {
    const bool fresh = !f->object->getBroadphaseHandle();
    if (!fresh && !f->frameMoved && !f->body->moved) continue;
    f->object->setWorldTransform(f->body->body->getWorldTransform() * Frame(f->framePos, f->frameRot));
    if (fresh)
      world_->addCollisionObject(f->object.get(), kBodyGroup, kBodyGroup | kStaticGroup);
    else
      world_->updateSingleAabb(f->object.get());
  }
  RefreshNearBodies();
  for (BodyProxy* b : liveBodies_) b->moved = false;
  retired_.clear();
  if (structureChanged_) {
    // Room for what a step may need, so that steps do not grow these lists one by one.
    const size_t room = colliders_.size() + 64;
    stale_.reserve(colliders_.size());
    touching_.reserve(room);
    nextTouching_.reserve(room);
    entries_.reserve(room);
  }
  structureChanged_ = false;
}

bool BulletScene::FollowMove(ColliderProxy& cp, std::uint64_t version) {
  using Mode = ColliderProxy::Mode;
  const Transform& t = cp.go->transform();
  if (cp.mode == Mode::Static) {
    if (!Defer(cp, t)) return false;
  } else if (cp.mode == Mode::Part || cp.mode == Mode::Follower) {
    if (!FrameKept(cp, t)) return false;
    if (cp.mode == Mode::Part)
      cp.body->nextParts.push_back(&cp);
    else
      followers_.push_back(&cp);
  } else {
    return false;
  }
  cp.frameMoved = false;
  cp.version = version;
  return true;
}

void BulletScene::SyncCollider(ColliderProxy& cp, bool rebuildAll, bool bodiesChanged, bool followTried) {
  using Mode = ColliderProxy::Mode;
  Collider& c = *cp.owner;
  GameObject& g = c.gameObject();
  const bool active = c.alive() && g.live() && c.enabled() && g.activeInHierarchy();
  const bool trigger = c.isTrigger();
  const std::uint64_t version = active ? g.transform().worldVersion() : 0;
  if (cp.synced && !rebuildAll && !bodiesChanged && active == cp.wasActive &&
      (!active || (version == cp.version && c.revision() == cp.revision && trigger == cp.sourceTrigger &&
                   g.layer == cp.sourceLayer))) {
    cp.frameMoved = false;
    if (cp.mode == Mode::Part)
      cp.body->nextParts.push_back(&cp);
    else if (cp.mode == Mode::Follower)
      followers_.push_back(&cp);
    return;
  }
  if (!followTried && cp.synced && !rebuildAll && !bodiesChanged && active && cp.wasActive &&
      c.revision() == cp.revision && trigger == cp.sourceTrigger && g.layer == cp.sourceLayer &&
      FollowMove(cp, version))
    return;
  cp.synced = true;
  cp.go = &g;
  cp.wasActive = active;
  cp.version = version;
  cp.revision = c.revision();
  cp.sourceTrigger = trigger;
  cp.sourceLayer = g.layer;

  BodyProxy* body = nullptr;
  Pose world, rel;  // rel: in the frame of the body's object
  Vector3 bodyScale(1);
  int links = 0;
  if (active) {
    // One walk to the root: the body this collider belongs to, the poses.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
      if (!body && (body = LiveBodyOf(&t->gameObject()))) {
        rel = world;
        cp.bodyLink = links;
      }
      if (body) bodyScale *= t->localScale();
      const Pose local = LocalPose(*t);
      if (links < ColliderProxy::kLinkRoom)
        cp.links[static_cast<size_t>(links)] = {
            t,
            t->localVersion(),
            local.p,
            local.q,
            local.s,
            Span(local.p),
            std::max({std::fabs(local.s.x), std::fabs(local.s.y), std::fabs(local.s.z)})};
      ++links;
      world = Compose(local, world);
    }
  }
  cp.linkCount = links <= ColliderProxy::kLinkRoom ? links : 0;
  cp.pending = false;
  const Mode mode = !active ? Mode::None : body ? (trigger ? Mode::Follower : Mode::Part) : Mode::Static;
  if (mode == Mode::None) {
    cp.frameMoved = false;
    if (cp.mode != Mode::None) Detach(cp);
    return;
  }

  const ShapeKey key = KeyOf(c, world.s);
  const Vector3 center = world.s * c.center();
  Vector3 pos;
  Quaternion rot;
  if (body) {
    pos = bodyScale * rel.p + rel.q * center;
    rot = rel.q;
  } else {
    pos = world.p + world.q * center;
    rot = world.q;
  }
  if (!body) {
    cp.scaledCenter = center;
    cp.radius = BoundingRadius(key);
  }
  const int layer = mode == Mode::Part ? 0 : g.layer;  // a part filters with its body's layer
  cp.frameMoved = pos != cp.framePos || rot != cp.frameRot;
  cp.framePos = pos;
  cp.frameRot = rot;

  const bool newShape = !cp.shape || !(key == cp.key);
  if (rebuildAll || newShape || mode != cp.mode || body != cp.body || trigger != cp.trigger ||
      layer != cp.layer) {
    Detach(cp);
    if (newShape) {
      if (cp.shape) retired_.push_back(std::move(cp.shape));
      cp.shape = MakeShape(key);
      cp.key = key;
    }
    cp.mode = mode;
    cp.body = body;
    cp.trigger = trigger;
    cp.layer = layer;
    Attach(cp);
  } else if (mode == Mode::Static && cp.frameMoved) {
    cp.object->setWorldTransform(Frame(pos, rot));
    MarkStale(cp);
  }
  if (mode == Mode::Part)
    body->nextParts.push_back(&cp);
  else if (mode == Mode::Follower)
    followers_.push_back(&cp);
}

void BulletScene::SyncBody(BodyProxy& b, bool rebuildAll) {
  Rigidbody& rb = *b.owner;
  GameObject& g = *b.go;
  const bool kinematic = rb.isKinematic();
  const std::uint64_t version = g.transform().worldVersion();

  if (rebuildAll || b.dirty || !b.inWorld || kinematic != b.kinematic || g.layer != b.layer ||
      b.nextParts != b.parts) {
    const Pose pose = WorldPose(g.transform());
    const btTransform objectFrame = Frame(pose.p, pose.q);
    b.version = version;
    b.moved = true;
    if (b.inWorld) RemoveBody(b);
    b.parts = b.nextParts;
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
    for (size_t i = 0; i < b.parts.size(); ++i) {
      ColliderProxy* p = b.parts[i];
      p->partIndex = static_cast<int>(i);
      compound->addChildShape(Frame(p->framePos, p->frameRot), p->shape.get());
    }
    if (!b.body) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
      info.m_linearDamping = info.m_angularDamping = 0;  // drag is applied by hand after each step
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserPointer(&b);
      b.body->setUserIndex(kBodyObject);
      b.body->setUserIndex2(b.tag);
      b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    } else {
      b.body->setCollisionShape(compound.get());
    }
    b.compound = std::move(compound);
    b.breaking = b.compound->getContactBreakingThreshold(gContactBreakingThreshold);
    b.kinematic = kinematic;
    b.layer = g.layer;
    b.body->setUserIndex3(g.layer);
    // Mass first: setMassProps sets Bullet's static flag for a zero mass.
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
      if (b.parts.empty())
        inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
      else
        b.compound->calculateLocalInertia(mass, inertia);
    }
    b.body->setMassProps(mass, inertia);
    b.mass = mass;
    b.body->setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
    b.body->setWorldTransform(objectFrame);
    b.body->setInterpolationWorldTransform(objectFrame);
    b.body->updateInertiaTensor();
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.setPos = pose.p;
    b.setRot = pose.q;
    b.written = false;
    b.added = !(kinematic && b.parts.empty());
    if (b.added) world_->addRigidBody(b.body.get(), kBodyGroup, kBodyGroup | kStaticGroup);
    b.inWorld = true;
    b.dirty = false;
    return;
  }

  bool partsMoved = false;
  for (ColliderProxy* p : b.parts)
    if (p->frameMoved) {
      b.compound->updateChildTransform(p->partIndex, Frame(p->framePos, p->frameRot), false);
      partsMoved = true;
    }
  if (partsMoved) {
    b.compound->recalculateLocalAabb();
    b.breaking = b.compound->getContactBreakingThreshold(gContactBreakingThreshold);
  }
  const float mass = kinematic ? 0.0f : rb.mass();
  if (mass != b.mass || (partsMoved && !kinematic)) {
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
    if (!b.parts.empty()) b.compound->calculateLocalInertia(mass, inertia);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
    b.mass = mass;
  }

  if (version == b.version) return;  // its transforms are as they were
  b.version = version;
  if (kinematic) {
    const Pose pose = WorldPose(g.transform());
    if (pose.p != b.setPos || pose.q != b.setRot) {
      b.body->setWorldTransform(Frame(pose.p, pose.q));
      if (b.added) world_->updateSingleAabb(b.body.get());
      b.setPos = pose.p;
      b.setRot = pose.q;
      b.moved = true;
    }
  } else if (b.written && (g.transform().localPosition() != b.writtenLocalPos ||
                           g.transform().localRotation() != b.writtenLocalRot)) {
    // The game moved a dynamic body's transform: it jumps there, keeping its velocity.
    const Pose pose = WorldPose(g.transform());
    const btTransform objectFrame = Frame(pose.p, pose.q);
    b.body->setWorldTransform(objectFrame);
    b.body->setInterpolationWorldTransform(objectFrame);
    world_->updateSingleAabb(b.body.get());
    b.written = false;
    b.moved = true;
  }
}

std::string BulletScene::Holding() const {
  auto nameOf = [](const btCollisionObject* o) -> std::string {
    if (o->getUserIndex() == kColliderObject)
      return static_cast<const ColliderProxy*>(o->getUserPointer())->owner->gameObject().name;
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyProxy*>(o->getUserPointer())->go->name;
    return "?";
  };
  std::string out;
  auto put = [&](const btVector3& v) { out += fmt::format(" {:a} {:a} {:a}", v.x(), v.y(), v.z()); };
  const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    out += fmt::format("{} flags {} group {} mask {} layer {}", nameOf(o), o->getCollisionFlags(),
                       p->m_collisionFilterGroup, p->m_collisionFilterMask, o->getUserIndex3());
    const btTransform& t = o->getWorldTransform();
    put(t.getOrigin());
    const btQuaternion q = t.getRotation();
    out += fmt::format(" {:a} {:a} {:a} {:a}", q.x(), q.y(), q.z(), q.w());
    put(p->m_aabbMin);
    put(p->m_aabbMax);
    out += '\n';
  }
  const btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i)
    out += fmt::format("pair {} {}\n",
                       nameOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)),
                       nameOf(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The step

void BulletScene::PushDynamics(BodyProxy& b) {
  Rigidbody& rb = *b.owner;
  if (b.kinematic) {
    rb.force_ = rb.torque_ = rb.torqueImpulse_ = Vector3(0);
    return;
  }
  const Vector3 linear = AxisFactors(rb.constraints_, 1), angular = AxisFactors(rb.constraints_, 4);
  rb.velocity_ *= linear;
  rb.angularVelocity_ *= angular;
  b.body->setLinearFactor(Bt(linear));
  b.body->setAngularFactor(Bt(angular));
  b.body->setLinearVelocity(Bt(rb.velocity_));
  b.body->setAngularVelocity(Bt(rb.angularVelocity_));
  b.body->setGravity(rb.useGravity_ ? Bt(Physics::gravity()) : btVector3(0, 0, 0));
  b.body->applyCentralForce(Bt(rb.force_));
  b.body->applyTorque(Bt(rb.torque_));
  b.body->applyTorqueImpulse(Bt(rb.torqueImpulse_));
  rb.force_ = rb.torque_ = rb.torqueImpulse_ = Vector3(0);
  b.stepVelocity = Glm(b.body->getLinearVelocity());
}

void BulletScene::WriteBack(BodyProxy& b, float dt) {
  if (b.kinematic) {
    b.stepVelocity = Glm(b.body->getLinearVelocity());  // Bullet derives it from the move
    return;
  }
  const btTransform& t = b.body->getWorldTransform();
  Transform& tr = b.go->transform();
  tr.setPosition(Glm(t.getOrigin()));
  tr.setRotation(Glm(t.getRotation()));
  b.writtenLocalPos = tr.localPosition();
  b.writtenLocalRot = tr.localRotation();
  b.written = true;
  Rigidbody& rb = *b.owner;
  rb.velocity_ = Glm(b.body->getLinearVelocity()) * std::max(0.0f, 1 - rb.drag_ * dt);
  rb.angularVelocity_ = Glm(b.body->getAngularVelocity()) * std::max(0.0f, 1 - rb.angularDrag_ * dt);
  world_->updateSingleAabb(b.body.get());  // for queries before the next step
  b.moved = true;
}

void BulletScene::Step(float dt) {
  Sync();
  for (BodyProxy* b : liveBodies_) PushDynamics(*b);
  triggerTouches_.clear();
  world_->stepSimulation(dt, 0);  // one step of exactly dt
  for (BodyProxy* b : liveBodies_) WriteBack(*b, dt);
  FindEntries();
  Deliver();
}

}  // namespace sd::physics_detail
