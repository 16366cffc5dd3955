// Which collider pairs began touching in a step, and the entry callbacks for them.
#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Overlap.h"

namespace sd::physics_detail {

namespace {

bool Usable(const Collider* c) {
  return c && c->enabled() && c->gameObject().live() && c->gameObject().activeInHierarchy();
}

void CollectBehaviours(const GameObject& go, std::vector<Ref<Behaviour>>& out) {
  for (const auto& c : go.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
}

Collision Describe(Collider& other, const ColliderProxy& otherProxy, const Vector3& relativeVelocity) {
  Collision c;
  c.collider = &other;
  c.gameObject = &other.gameObject();
  c.transform = &other.transform();
  c.rigidbody = otherProxy.body ? otherProxy.body->owner : nullptr;
  c.relativeVelocity = relativeVelocity;
  return c;
}

}  // namespace

bool BulletScene::MeasureParts(ColliderProxy* c0, const btCollisionShape& s0, const btTransform& w0,
                               ColliderProxy* c1, const btCollisionShape& s1, const btTransform& w1,
                               btScalar threshold) {
  Core k0, k1;
  double d = 0;
  if (!CoreOf(s0, w0, k0) || !CoreOf(s1, w1, k1) || !SignedDistance(k0, k1, d)) return false;
  if (!c0 || !c1 || c0 == c1 || !(d < threshold)) return true;
  Touch t;
  t.aIsBody0 = c0->id < c1->id;
  t.a = t.aIsBody0 ? c0 : c1;
  t.b = t.aIsBody0 ? c1 : c0;
  t.key = {t.a->id, t.b->id, c0->trigger || c1->trigger};
  // A float that keeps the sign of a tiny overlap.
  t.minDistance =
      d < 0 ? std::min(static_cast<float>(d), -std::numeric_limits<float>::min()) : static_cast<float>(d);
  triggerTouches_.push_back(t);
  return true;
}

bool BulletScene::MeasureTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1) {
  // Contact points last while closer than this, in Bullet: the same rule keeps a touch here.
  auto breaking = [](const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject)
      return static_cast<const ColliderProxy*>(o->getUserPointer())->breaking;
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyProxy*>(o->getUserPointer())->breaking;
    return o->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
  };
  const btScalar threshold = std::min(breaking(o0), breaking(o1));
  if (o1->getUserIndex() == kBodyObject) std::swap(o0, o1);
  if (o1->getUserIndex() != kColliderObject) return false;
  auto* c1 = static_cast<ColliderProxy*>(o1->getUserPointer());
  if (o0->getUserIndex() == kColliderObject)
    return MeasureParts(static_cast<ColliderProxy*>(o0->getUserPointer()), *o0->getCollisionShape(),
                        o0->getWorldTransform(), c1, *o1->getCollisionShape(), o1->getWorldTransform(),
                        threshold);
  if (o0->getUserIndex() != kBodyObject ||
      o0->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE)
    return false;
  // A body against a trigger: each part of the body whose box meets the trigger's, as Bullet's
  // compound test goes; measured only when every part can be.
  const auto& compound = *static_cast<const btCompoundShape*>(o0->getCollisionShape());
  const auto& parts = static_cast<const BodyProxy*>(o0->getUserPointer())->parts;
  const int n = compound.getNumChildShapes();
  Core probe;
  if (!CoreOf(*o1->getCollisionShape(), o1->getWorldTransform(), probe)) return false;
  for (int i = 0; i < n; ++i) {
    Core part;  // two boxes are Bullet's
    if (!CoreOf(*compound.getChildShape(i), btTransform::getIdentity(), part) ||
        (part.kind == Core::Kind::Box && probe.kind == Core::Kind::Box))
      return false;
  }
  btVector3 lo1, hi1;
  o1->getCollisionShape()->getAabb(o1->getWorldTransform(), lo1, hi1);
  for (int i = 0; i < n; ++i) {
    const btTransform w = o0->getWorldTransform() * compound.getChildTransform(i);
    const btCollisionShape& shape = *compound.getChildShape(i);
    btVector3 lo0, hi0;
    shape.getAabb(w, lo0, hi0);
    if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) continue;
    ColliderProxy* part = i < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(i)] : nullptr;
    MeasureParts(part, shape, w, c1, *o1->getCollisionShape(), o1->getWorldTransform(), threshold);
  }
  return true;
}

void BulletScene::FindEntries() {
  found_.clear();
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    // A manifold covers one child of a compound at most, so its first point names the colliders.
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderProxy* c0 = Resolve(m->getBody0(), first.m_index0);
    ColliderProxy* c1 = Resolve(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    Touch t;
    t.aIsBody0 = c0->id < c1->id;
    t.a = t.aIsBody0 ? c0 : c1;
    t.b = t.aIsBody0 ? c1 : c0;
    t.key = {t.a->id, t.b->id, c0->trigger || c1->trigger};
    t.manifold = m;
    t.minDistance = std::numeric_limits<float>::infinity();
    for (int j = 0; j < points; ++j)
      t.minDistance = std::min(t.minDistance, m->getContactPoint(j).getDistance());
    found_.push_back(t);
  }
  found_.insert(found_.end(), triggerTouches_.begin(), triggerTouches_.end());
  // By pair, then in the order found: small keys sorted (a sort that needs no buffer), then the
  // touches put in their order.
  sortKeys_.clear();
  for (size_t i = 0; i < found_.size(); ++i) sortKeys_.push_back({found_[i].key.lo, found_[i].key.hi, i});
  std::sort(sortKeys_.begin(), sortKeys_.end(), [](const TouchOrder& x, const TouchOrder& y) {
    return x.lo < y.lo || (x.lo == y.lo && (x.hi < y.hi || (x.hi == y.hi && x.index < y.index)));
  });
  touches_.clear();
  for (const TouchOrder& k : sortKeys_) touches_.push_back(found_[k.index]);

  // A pair stays touching while Bullet keeps contact points for it (or, for a measured trigger
  // pair, while it is within Bullet's breaking threshold); it begins touching once the shapes
  // overlap (triggers) or come within the contact offset (solids).
  entries_.clear();
  nextTouching_.clear();
  for (size_t i = 0; i < touches_.size();) {
    size_t j = i;
    float closest = std::numeric_limits<float>::infinity();
    for (; j < touches_.size() && touches_[j].key == touches_[i].key; ++j)
      closest = std::min(closest, touches_[j].minDistance);
    const PairKey& key = touches_[i].key;
    const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
    const bool now = was || closest < (key.trigger ? 0.0f : kContactOffset);
    if (now) nextTouching_.push_back(key);
    if (now && !was) entries_.push_back(MakeEntry(&touches_[i], &touches_[0] + j));
    i = j;
  }
  touching_.swap(nextTouching_);
}

PendingEntry BulletScene::MakeEntry(const Touch* first, const Touch* last) {
  PendingEntry e;
  e.key = first->key;
  Collider& a = *first->a->owner;
  Collider& b = *first->b->owner;
  e.a = &a;
  e.b = &b;
  const BodyProxy* bodyA = first->a->body;
  const BodyProxy* bodyB = first->b->body;
  if (bodyA && bodyA->go != &a.gameObject()) e.bodyOfA = bodyA->go;
  if (bodyB && bodyB->go != &b.gameObject()) e.bodyOfB = bodyB->go;
  if (e.key.trigger) return e;

  const Vector3 va = bodyA ? bodyA->stepVelocity : Vector3(0);
  const Vector3 vb = bodyB ? bodyB->stepVelocity : Vector3(0);
  e.forA = Describe(b, *first->b, vb - va);
  e.forB = Describe(a, *first->a, va - vb);
  for (const Touch* t = first; t != last; ++t) {
    for (int j = 0; j < t->manifold->getNumContacts(); ++j) {
      const btManifoldPoint& p = t->manifold->getContactPoint(j);
      // Bullet's normal points from body 1 towards body 0.
      const Vector3 towardsA = t->aIsBody0 ? Glm(p.m_normalWorldOnB) : -Glm(p.m_normalWorldOnB);
      const Vector3 point = 0.5f * (Glm(p.getPositionWorldOnA()) + Glm(p.getPositionWorldOnB()));
      e.forA.contacts.push_back({point, towardsA, p.getDistance(), &a, &b});
      e.forB.contacts.push_back({point, -towardsA, p.getDistance(), &b, &a});
    }
  }
  return e;
}

void BulletScene::Deliver() {
  // Callbacks may destroy, disable or move anything: everything is looked up through handles and
  // checked again before each call.
  std::vector<Ref<Behaviour>>& receivers = receivers_;
  std::vector<PairKey>& undelivered = undelivered_;
  undelivered.clear();
  for (const PendingEntry& e : entries_) {
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& self = side == 0 ? e.a : e.b;
      const Ref<Collider>& other = side == 0 ? e.b : e.a;
      if (!Usable(self.get()) || !Usable(other.get())) {
        if (side == 0) undelivered.push_back(e.key);
        break;
      }
      receivers.clear();
      CollectBehaviours(self->gameObject(), receivers);
      if (GameObject* body = (side == 0 ? e.bodyOfA : e.bodyOfB).get()) CollectBehaviours(*body, receivers);
      for (const Ref<Behaviour>& r : receivers) {
        Behaviour* b = r.get();
        if (!b || !b->isActiveAndEnabled() || !b->gameObject().live()) continue;
        if (!Usable(self.get()) || !Usable(other.get())) break;
        if (e.key.trigger)
          b->OnTriggerEnter(*other);
        else
          b->OnCollisionEnter(side == 0 ? e.forA : e.forB);
      }
    }
  }
  for (const PairKey& k : undelivered) {
    auto it = std::lower_bound(touching_.begin(), touching_.end(), k);
    if (it != touching_.end() && *it == k) touching_.erase(it);
  }
}

}  // namespace sd::physics_detail
