#include "game/race/OccluderFade.h"

#include <algorithm>
#include <string_view>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/runners/playerScript.h"

SD_REGISTER_COMPONENT_BASE(OccluderFade, sd::Behaviour)

void OccluderFade::Register(sd::TypeBuilder<OccluderFade>& t) {
  t.field("fadedAlpha", &OccluderFade::fadedAlpha).field("fadeSpeed", &OccluderFade::fadeSpeed);
}

namespace {

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHitsBox(const sd::Vector3& a, const sd::Vector3& b, const sd::Vector3& lo,
                    const sd::Vector3& hi) {
  float t0 = 0, t1 = 1;
  const sd::Vector3 d = b - a;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-6f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float near = (lo[i] - a[i]) / d[i], far = (hi[i] - a[i]) / d[i];
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return false;
  }
  return true;
}

// The distance from p to the segment from a to b.
float DistanceToSegment(const sd::Vector3& p, const sd::Vector3& a, const sd::Vector3& b) {
  const sd::Vector3 d = b - a;
  const float dd = glm::dot(d, d);
  const float t = dd > 0 ? std::clamp(glm::dot(p - a, d) / dd, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + d * t));
}

// At least the largest factor by which the object's transforms stretch a length: the product of
// each transform's largest scale on the way to the root.
float MostStretch(const sd::Transform& t) {
  float most = 1;
  for (const sd::Transform* c = &t; c; c = c->parent()) {
    const sd::Vector3 s = glm::abs(c->localScale());
    most *= std::max({s.x, s.y, s.z});
  }
  return most;
}

// Under the runners' container: a runner, its clothes and its crown.
bool OnARunner(const sd::Transform& t) {
  for (const sd::Transform* p = &t; p; p = p->parent())
    if (std::string_view(p->gameObject().name) == "partcipants") return true;
  return false;
}

}  // namespace

void OccluderFade::Collect() {
  collected_ = true;
  watched_.clear();
  for (sd::GameObject* o : sd::World::Get().Objects()) {
    auto* renderer = o->GetComponent<sd::MeshRenderer>();
    const auto* filter = o->GetComponent<sd::MeshFilter>();
    if (!renderer || !filter || !filter->mesh || OnARunner(o->transform())) continue;
    const sd::Material* m = renderer->activeMaterial();
    Watched& w = watched_.emplace_back();
    w.renderer = renderer;
    w.localMin = filter->mesh->boundsMin();
    w.localMax = filter->mesh->boundsMax();
    w.baseAlpha = m ? m->color.a : 1.0f;
    w.reach = glm::length(glm::max(glm::abs(w.localMin), glm::abs(w.localMax)));
    // The see-through copy is made now, with the level, so that a fade starting mid-race costs
    // no allocation.
    w.faded = renderer->CopyOfSharedMaterial();
    w.fadedFrom = renderer->sharedMaterial().get();
  }
}

void OccluderFade::Apply(Watched& w) const {
  sd::Renderer* r = w.renderer.get();
  if (!r) return;
  if (w.fade <= 0) {
    // Clear again: back to the shared material, so it batches with the rest.
    if (r->hasMaterialInstance()) r->setSharedMaterial(r->sharedMaterial());
    return;
  }
  const float alpha = w.baseAlpha + (std::min(fadedAlpha, w.baseAlpha) - w.baseAlpha) * w.fade;
  if (!r->hasMaterialInstance()) {
    // A fade starts. A renderer with a copy of its own (given by another behaviour) fades that.
    const sd::Material* from = r->sharedMaterial().get();
    if (w.faded && w.fadedFrom == from) {
      r->UseMaterialInstance(w.faded);
    } else {
      w.faded = r->material();
      w.fadedFrom = from;
    }
  }
  r->material()->color.a = alpha;
}

bool OccluderFade::InTheWay(Watched& w, const Sight& sight) {
  const sd::Transform& t = w.renderer->transform();
  const std::uint64_t version = t.worldVersion();
  // Every corner of the mesh's box lies within its reach times the stretch of the object's
  // origin, so the box in the world lies within √3 times that: when the segments pass clear of
  // that ball (with room for rounding), the box is not in the way and need not be worked out.
  if (version != w.ballVersion) {
    if (!BallFromAnchor(w, t)) {
      w.origin = t.position();
      const float radius = 1.7321f * w.reach * MostStretch(t);
      w.clear = radius * 1.001f + 1e-3f + 1e-5f * glm::length(w.origin);
      // The lowest ancestor that did not move with this change anchors the next balls.
      w.anchor = nullptr;
      for (const sd::Transform* a = t.parent(); a; a = a->parent())
        if (const std::uint64_t v = a->worldVersion(); v < version) {
          w.anchor = a;
          w.anchorVersion = v;
          w.anchorAt = a->position();
          w.anchorStretch = MostStretch(*a);
          break;
        }
    }
    w.ballVersion = version;
  }
  for (int i = 0; i < 3; ++i)
    if (w.origin[i] + w.clear < sight.lo[i] || w.origin[i] - w.clear > sight.hi[i]) return false;
  bool near = false;
  for (int i = 0; i < sight.segments && !near; ++i)
    near = DistanceToSegment(w.origin, sight.eye, sight.ends[i]) <= w.clear;
  if (!near) return false;
  if (version != w.boxVersion) {
    // The mesh's box in the world: its eight corners through the object's matrix.
    const glm::mat4& m = t.localToWorld();
    sd::Vector3 lo(1e9f), hi(-1e9f);
    for (int k = 0; k < 8; ++k) {
      const sd::Vector3 c((k & 1) ? w.localMax.x : w.localMin.x, (k & 2) ? w.localMax.y : w.localMin.y,
                          (k & 4) ? w.localMax.z : w.localMin.z);
      const sd::Vector3 p = sd::Vector3(m * glm::vec4(c, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    w.lo = lo;
    w.hi = hi;
    w.boxVersion = version;
  }
  for (int i = 0; i < sight.segments; ++i)
    if (SegmentHitsBox(sight.eye, sight.ends[i], w.lo, w.hi)) return true;
  return false;
}

bool OccluderFade::BallFromAnchor(Watched& w, const sd::Transform& t) {
  if (!w.anchor) return false;
  // Up to the anchor: how far the object's origin can lie from the anchor's, in the anchor's
  // own units (each local offset, stretched by the transforms between it and the anchor), and
  // how much those transforms stretch the mesh.
  float offset = 0, stretch = 1;
  const sd::Transform* c = &t;
  for (; c && c != w.anchor; c = c->parent()) {
    const sd::Vector3 s = glm::abs(c->localScale());
    const float most = std::max({s.x, s.y, s.z});
    offset = glm::length(c->localPosition()) + most * offset;
    stretch *= most;
  }
  if (!c || w.anchor->worldVersion() != w.anchorVersion) return false;
  const float above = w.anchorStretch;
  w.origin = w.anchorAt;
  const float radius = 1.7321f * w.reach * stretch * above + offset * above;
  w.clear = radius * 1.001f + 1e-3f + 1e-5f * glm::length(w.origin);
  return true;
}

void OccluderFade::LateUpdate() {
  const playerScript* player = playerScript::Instacne.get();
  if (!player) return;
  if (!collected_) Collect();
  Sight sight;
  sight.eye = transform().position();
  const sd::Vector3 feet = player->transform().position();
  // The runner's chest and head; the segments stop short of the runner, clear of the floor it stands on.
  const sd::Vector3 targets[] = {feet + sd::Vector3(0, 1.0f, 0), feet + sd::Vector3(0, 1.8f, 0)};
  sight.lo = sight.hi = sight.eye;
  for (const sd::Vector3& target : targets) {
    const sd::Vector3 to = target - sight.eye;
    const float length = glm::length(to);
    if (length < 0.6f) continue;
    const sd::Vector3 end = sight.eye + to * ((length - 0.6f) / length);
    sight.ends[sight.segments++] = end;
    sight.lo = glm::min(sight.lo, end);
    sight.hi = glm::max(sight.hi, end);
  }
  const float step = fadeSpeed * sd::Time::deltaTime();
  for (Watched& w : watched_) {
    const sd::Renderer* r = w.renderer.get();
    if (!r) continue;
    const bool between =
        sight.segments > 0 && r->enabled() && r->gameObject().activeInHierarchy() && InTheWay(w, sight);
    const float before = w.fade;
    w.fade = std::clamp(w.fade + (between ? step : -step), 0.0f, 1.0f);
    if (w.fade != before) Apply(w);
  }
}

void OccluderFade::OnDisable() {
  for (Watched& w : watched_) {
    w.fade = 0;
    Apply(w);
  }
}

float OccluderFade::FadeOf(const sd::GameObject& object) const {
  for (const Watched& w : watched_)
    if (w.renderer && &w.renderer->gameObject() == &object) return w.fade;
  return -1;
}
