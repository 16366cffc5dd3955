#include "apps/common/play/HazardWatch.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"

namespace sd::sim {

namespace {
bool IsHazard(const GameObject& g) { return std::string_view(g.tag) == "enemy"; }

// The world position of `t` worked out from the local poses up its parents, without bringing
// their cached matrices up to date: for a volume whose parents moved this is a few turns instead
// of a matrix product a level. It differs from Transform::position() by rounding only, well
// within kRounding.
constexpr float kRounding = 0.05f;
Vector3 RoughPosition(const Transform& t) {
  Vector3 p = t.localPosition();
  for (const Transform* a = t.parent(); a; a = a->parent())
    p = a->localPosition() + a->localRotation() * (a->localScale() * p);
  return p;
}
}  // namespace

void HazardWatch::Forget() {
  volumes_.clear();
  last_.clear();
  seen_.clear();
  found_ = false;
  budget_ = 0;
  looked_ = false;
}

void HazardWatch::Find() {
  volumes_.clear();
  for (GameObject* g : World::Get().Objects())
    if (IsHazard(*g)) volumes_.push_back(Volume{g, {}, {}});
  madeWhenFound_ = World::Get().objectsMade();
  found_ = true;
}

const SeenHazard* HazardWatch::Last(const GameObject* h) const {
  // The volumes come in the same order every frame: the search is short.
  for (const SeenHazard& s : last_)
    if (s.object == h) return &s;
  return nullptr;
}

const std::vector<SeenHazard>& HazardWatch::Look(const Vector3& here, float radius, float dt) {
  if (!found_ || madeWhenFound_ != World::Get().objectsMade()) Find();
  seen_.clear();
  budget_ += kMostSpeed * std::max(dt, 0.0f) + (looked_ ? glm::length(here - lastHere_) : 0.0f);
  lastHere_ = here;
  looked_ = true;
  for (Volume& v : volumes_) {
    // Far away when last measured: in only once it could have come within the radius.
    if (v.until > budget_) continue;
    GameObject* h = v.object.get();
    if (!h || !IsHazard(*h) || !h->activeInHierarchy()) continue;
    const Transform& t = h->transform();
    // One seen last time is most likely still near; another is first told far, where it can, from
    // a rough position.
    if (!v.seen) {
      const float rough = glm::length(RoughPosition(t) - here) - kRounding;
      if (rough > radius) {
        v.until = budget_ + (rough - radius - kMostJump);
        continue;
      }
    }
    const Vector3 at = t.position();
    const float distance = glm::length(at - here);
    v.seen = false;
    if (distance > radius) {
      v.until = budget_ + (distance - radius - kMostJump);
      continue;
    }
    const BoxCollider* box = v.box.Get(*h);
    const SphereCollider* ball = box ? nullptr : v.ball.Get(*h);
    if (!box && !ball) continue;
    v.seen = true;
    const SeenHazard* before = Last(h);
    SeenHazard& s = seen_.emplace_back();
    s.object = h;
    s.rotation = t.rotation();
    const Vector3 scale = glm::abs(t.lossyScale());
    const Collider& col = box ? static_cast<const Collider&>(*box) : *ball;
    s.position = at + s.rotation * (col.center() * scale);
    if (box) {
      s.half = box->size() * scale * 0.5f;
    } else {
      s.sphere = true;
      s.half = Vector3(ball->radius() * std::max(std::max(scale.x, scale.y), scale.z));
    }
    s.corner = glm::length(s.half);
    if (before && dt > 0) {
      s.frames = before->frames + 1;
      s.velocity = (s.position - before->position) / dt;
      // A volume put somewhere else at once (a stone back at the top, a ball that sank) has no motion
      // to go by; a turn at a way point is no steady pull.
      if (glm::length(s.velocity) > 40) {
        s.velocity = Vector3(0);
        s.frames = 0;
      } else if (s.frames >= 2) {
        s.acceleration = (s.velocity - before->velocity) / dt;
        if (glm::length(s.acceleration) > 150) s.acceleration = Vector3(0);
      }
      s.turnedFrom = before->rotation;
      s.turnTime = dt;
    }
  }
  last_.swap(seen_);
  return last_;
}

const Vector3& HazardWatch::Spin(const SeenHazard& h) {
  if (h.spinKnown) return h.spin;
  h.spinKnown = true;
  h.spin = Vector3(0);
  h.spinRate = 0;
  if (!(h.turnTime > 0)) return h.spin;
  const Quaternion turn = h.rotation * glm::inverse(h.turnedFrom);
  const float angle = 2 * std::acos(std::clamp(std::fabs(turn.w), 0.0f, 1.0f));
  if (angle > 1e-5f) {
    const Vector3 axis = glm::normalize(Vector3(turn.x, turn.y, turn.z)) * (turn.w < 0 ? -1.0f : 1.0f);
    h.spin = axis * (angle / h.turnTime);
  }
  h.spinRate = glm::length(h.spin);
  if (h.spinRate > 0) h.spinAxis = glm::normalize(h.spin);
  return h.spin;
}

Quaternion HazardWatch::RotationAt(const SeenHazard& h, float time) {
  Spin(h);
  const float spun = h.spinRate * time;
  return spun > 1e-5f ? glm::angleAxis(spun, h.spinAxis) * h.rotation : h.rotation;
}

}  // namespace sd::sim
