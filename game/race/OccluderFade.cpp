#include "game/race/OccluderFade.h"

#include <algorithm>
#include <cmath>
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

// The index's cells: squares of the ground plane, kept in a fixed number of buckets (cells far
// apart may share one; a bucket's lists then hold a few meshes more than the view's cells do).
constexpr float kCell = 4;
constexpr int kBuckets = 4096;
// A mesh whose bound covers more cells than this is looked at every frame; a view that covers
// more looks at every mesh.
constexpr long kMostCells = 256;
constexpr auto kTurn = sd::TransformWatch::kTurn;
constexpr auto kShift = sd::TransformWatch::kShift;
constexpr auto kGone = sd::TransformWatch::kGone;

int CellOf(float v) { return static_cast<int>(std::floor(std::clamp(v / kCell, -1e6f, 1e6f))); }

int BucketOf(int x, int z) {
  const std::uint32_t h =
      (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u);
  return static_cast<int>(h & (kBuckets - 1));
}

// The cells a box covers, and how many; 0 when its corners are not numbers.
long CoverOf(const sd::Vector3& lo, const sd::Vector3& hi, int cells[4]) {
  if (!std::isfinite(lo.x) || !std::isfinite(lo.z) || !std::isfinite(hi.x) || !std::isfinite(hi.z)) return 0;
  cells[0] = CellOf(lo.x);
  cells[1] = CellOf(lo.z);
  cells[2] = CellOf(hi.x);
  cells[3] = CellOf(hi.z);
  return static_cast<long>(cells[2] - cells[0] + 1) * (cells[3] - cells[1] + 1);
}

// Under the runners' container: a runner, its clothes and its crown.
bool OnARunner(const sd::Transform& t) {
  for (const sd::Transform* p = &t; p; p = p->parent())
    if (std::string_view(p->gameObject().name) == "partcipants") return true;
  return false;
}

}  // namespace

OccluderFade::~OccluderFade() {
  // Transforms destroyed before this have said so; the rest must stop reporting here.
  for (const sd::TransformWatch::Report& r : watch_.reports)
    if (r.kind == kGone) nodes_[r.slot].transform = nullptr;
  for (Node& n : nodes_)
    if (n.transform) n.transform->Unwatch();
}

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
  // Room for everything the index may need while the level runs: a slot for each transform on
  // the way from a mesh to the root (and some for new parents), each able to report a change
  // and its end, and entries for every mesh filed twice over.
  size_t chain = 0, cover = 0;
  for (const Watched& w : watched_) {
    for (const sd::Transform* c = &w.renderer->transform(); c; c = c->parent()) ++chain;
    int cells[4];
    if (const long n = Cover(w, false, nullptr, cells); n <= kMostCells) cover += static_cast<size_t>(n);
  }
  const size_t n = watched_.size();
  nodes_.reserve(chain + 64);
  watch_.reports.reserve(2 * nodes_.capacity());
  heads_.assign(kBuckets, -1);
  entries_.reserve(2 * cover + 8 * n + 64);
  loose_.reserve(n);
  fading_.reserve(n);
  refile_.reserve(n);
  dropped_.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (const std::int64_t s = SlotOf(watched_[i].renderer->transform()); s >= 0)
      nodes_[static_cast<size_t>(s)].mesh = static_cast<int>(i);
  for (size_t i = 0; i < n; ++i)
    if (!File(static_cast<int>(i))) {
      watched_[i].pinned = true;
      AddLoose(static_cast<int>(i));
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
  if (version == w.boxVersion) {
    // The box is up to date (most of a course stands still): it is tested itself. The ball
    // below holds it, so passing clear of the ball could only have said the same.
    for (int i = 0; i < 3; ++i)
      if (w.hi[i] < sight.roomLo[i] || w.lo[i] > sight.roomHi[i]) return false;
    for (int i = 0; i < sight.segments; ++i)
      if (SegmentHitsBox(sight.eye, sight.ends[i], w.lo, w.hi)) return true;
    return false;
  }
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
    sd::math::BoxThrough(t.localToWorld(), w.localMin, w.localMax, w.lo, w.hi);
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

void OccluderFade::Node::Observe() {
  const sd::Vector3 at = transform->localPosition();
  if (!shifted) {
    shifted = true;
    seenLo = seenHi = at;
  }
  seenLo = glm::min(seenLo, at);
  seenHi = glm::max(seenHi, at);
  if (leash >= 0 && glm::distance(at, leashAt) <= leash) return;
  // Half as far again as it has been seen to go, and half a unit more: a part that slides to
  // and fro soon has a leash that holds its whole way.
  leashAt = (seenLo + seenHi) * 0.5f;
  leash = glm::distance(seenLo, seenHi) * 0.75f + 0.5f;
  transform->Leash(leashAt, leash);
}

float OccluderFade::Node::Reach() const {
  return leash >= 0 ? glm::length(leashAt) + leash : glm::length(transform->localPosition());
}

long OccluderFade::Cover(const Watched& w, bool anchored, const sd::Transform* anchor, int cells[4]) const {
  const sd::Transform& t = w.renderer->transform();
  sd::Vector3 lo(1e9f), hi(-1e9f);
  if (!anchored) {
    sd::math::BoxThrough(t.localToWorld(), w.localMin, w.localMax, lo, hi);
  } else {
    // As in BallFromAnchor: how far the object's origin can lie from the anchor's (each local
    // offset, or for a leashed transform the farthest its leash lets it go, stretched by the
    // transforms between it and the anchor), and how much those transforms stretch the mesh;
    // neither changes as they turn.
    float offset = 0, stretch = 1;
    for (const sd::Transform* c = &t; c != anchor; c = c->parent()) {
      const sd::Vector3 s = glm::abs(c->localScale());
      const float most = std::max({s.x, s.y, s.z});
      offset = nodes_[static_cast<size_t>(c->WatchSlot(watch_))].Reach() + most * offset;
      stretch *= most;
    }
    const float above = anchor ? MostStretch(*anchor) : 1.0f;
    const sd::Vector3 origin = anchor ? anchor->position() : sd::Vector3(0);
    const float radius = 1.7321f * w.reach * stretch * above + offset * above;
    const float clear = radius * 1.001f + 1e-3f + 1e-5f * glm::length(origin);
    lo = origin - clear;
    hi = origin + clear;
  }
  // Room for rounding: a segment the slab test finds passing through the box lies in this.
  lo -= 0.01f + 1e-5f * glm::abs(lo);
  hi += 0.01f + 1e-5f * glm::abs(hi);
  return CoverOf(lo, hi, cells);
}

std::int64_t OccluderFade::SlotOf(sd::Transform& t) {
  if (const std::int64_t s = t.WatchSlot(watch_); s >= 0) return s;
  // A new parent since the level began takes one of the spare slots; without one, or when
  // another watch has the transform, what hangs below is looked at every frame.
  if (nodes_.size() == nodes_.capacity()) return -1;
  const auto slot = static_cast<std::uint32_t>(nodes_.size());
  if (!t.Watch(watch_, slot)) return -1;
  nodes_.push_back({&t});
  return slot;
}

bool OccluderFade::File(int i) {
  Watched& w = watched_[static_cast<size_t>(i)];
  sd::Renderer* r = w.renderer.get();
  if (!r) return false;
  sd::Transform& t = r->transform();
  // The anchor: above everything on the way to the root that has moved while watched, a turned
  // transform itself (its turns do not move its origin), a shifted one's parent.
  bool anchored = false;
  const sd::Transform* anchor = nullptr;
  for (sd::Transform* c = &t; c; c = c->parent()) {
    const std::int64_t s = SlotOf(*c);
    if (s < 0) return false;
    Node& n = nodes_[static_cast<size_t>(s)];
    if (n.shifted) {
      // Armed, it is within its leash; unarmed since its last report, it may have gone past it,
      // and nothing filed counts on the leash it had.
      n.Observe();
      anchored = true;
      anchor = c->parent();
    } else if (n.turned) {
      anchored = true;
      anchor = c;
    }
  }
  int cells[4];
  const long cover = Cover(w, anchored, anchor, cells);
  const long room = freeEntries_ + static_cast<long>(entries_.capacity() - entries_.size());
  if (cover == 0 || cover > kMostCells || cover > room) return false;
  for (int x = cells[0]; x <= cells[2]; ++x)
    for (int z = cells[1]; z <= cells[3]; ++z) {
      int e = freeEntry_;
      if (e >= 0) {
        freeEntry_ = entries_[static_cast<size_t>(e)].next;
        --freeEntries_;
      } else {
        e = static_cast<int>(entries_.size());
        entries_.emplace_back();
      }
      Entry& entry = entries_[static_cast<size_t>(e)];
      entry.mesh = i;
      entry.bucket = BucketOf(x, z);
      entry.prev = -1;
      entry.next = heads_[static_cast<size_t>(entry.bucket)];
      if (entry.next >= 0) entries_[static_cast<size_t>(entry.next)].prev = e;
      heads_[static_cast<size_t>(entry.bucket)] = e;
      entry.nextOfMesh = w.entries;
      w.entries = e;
    }
  // What the bound is made from: up to the anchor (and the anchor itself) only a shift breaks
  // it, and for a leashed transform only one past its leash; above it, a turn too. A box breaks
  // with any change up to the root.
  bool below = anchored;
  for (sd::Transform* c = &t; c; c = c->parent()) {
    Node& n = nodes_[static_cast<size_t>(c->WatchSlot(watch_))];
    n.armed |= below ? kShift : kShift | kTurn;
    c->Arm(n.armed);
    if (c == anchor) below = false;
  }
  return true;
}

void OccluderFade::Unfile(int i) {
  Watched& w = watched_[static_cast<size_t>(i)];
  for (int e = w.entries; e >= 0;) {
    Entry& entry = entries_[static_cast<size_t>(e)];
    const int next = entry.nextOfMesh;
    if (entry.prev >= 0)
      entries_[static_cast<size_t>(entry.prev)].next = entry.next;
    else
      heads_[static_cast<size_t>(entry.bucket)] = entry.next;
    if (entry.next >= 0) entries_[static_cast<size_t>(entry.next)].prev = entry.prev;
    entry.next = freeEntry_;
    freeEntry_ = e;
    ++freeEntries_;
    e = next;
  }
  w.entries = -1;
}

void OccluderFade::Release(const sd::Transform& t, bool refile) {
  const std::int64_t s = t.WatchSlot(watch_);
  if (s < 0) return;  // nothing filed hangs below a transform the index does not watch
  if (const int m = nodes_[static_cast<size_t>(s)].mesh;
      m >= 0 && watched_[static_cast<size_t>(m)].entries >= 0) {
    Unfile(m);
    if (refile)
      refile_.push_back(m);
    else
      AddLoose(m);
  }
  for (const sd::Transform* c : t.children()) Release(*c, refile);
}

void OccluderFade::Drain() {
  std::vector<sd::TransformWatch::Report>& reports = watch_.reports;
  if (reports.empty()) return;
  // The destroyed first: a transform that changed and then went is not to be read.
  for (const sd::TransformWatch::Report& r : reports)
    if (r.kind == kGone) {
      Node& n = nodes_[r.slot];
      n.transform = nullptr;
      n.armed = 0;
      if (n.mesh >= 0 && !watched_[static_cast<size_t>(n.mesh)].gone) {
        watched_[static_cast<size_t>(n.mesh)].gone = true;
        Drop(n.mesh);
      }
    }
  // A report names the first change only: whatever else changed after it, every filed mesh at
  // or below goes out, to be filed again at once by a ball that holds however the transform
  // turns, or shifts within its (grown) leash.
  for (const sd::TransformWatch::Report& r : reports) {
    Node& n = nodes_[r.slot];
    if (r.kind == kGone || !n.transform) continue;
    n.armed = 0;
    if (r.kind == kTurn)
      n.turned = true;
    else
      n.Observe();
    Release(*n.transform, true);
  }
  reports.clear();
  for (const int i : refile_)
    if (!File(i)) AddLoose(i);
  refile_.clear();
}

void OccluderFade::Drop(int i) {
  const Watched& w = watched_[static_cast<size_t>(i)];
  if (w.entries >= 0) Unfile(i);
  if (w.loose >= 0) RemoveLoose(i);
  if (w.fading >= 0) RemoveFading(i);
}

// The loose and fading lists hold watched meshes by index; each mesh keeps its place in the list
// (-1: not in it), so that one leaves by the last taking its place.
void OccluderFade::Join(std::vector<int>& list, int Watched::*place, int i) {
  Watched& w = watched_[static_cast<size_t>(i)];
  if (w.*place >= 0) return;
  w.*place = static_cast<int>(list.size());
  list.push_back(i);
}

void OccluderFade::Leave(std::vector<int>& list, int Watched::*place, int i) {
  Watched& w = watched_[static_cast<size_t>(i)];
  const int last = list.back();
  list[static_cast<size_t>(w.*place)] = last;
  watched_[static_cast<size_t>(last)].*place = w.*place;
  list.pop_back();
  w.*place = -1;
}

void OccluderFade::AddLoose(int i) {
  if (watched_[static_cast<size_t>(i)].loose < 0) watched_[static_cast<size_t>(i)].looseVersion = 0;
  Join(loose_, &Watched::loose, i);
}

void OccluderFade::RemoveLoose(int i) { Leave(loose_, &Watched::loose, i); }

void OccluderFade::AddFading(int i) { Join(fading_, &Watched::fading, i); }

void OccluderFade::RemoveFading(int i) { Leave(fading_, &Watched::fading, i); }

void OccluderFade::Visit(int i, const Sight& sight, float step) {
  Watched& w = watched_[static_cast<size_t>(i)];
  if (w.seen == frame_) return;
  w.seen = frame_;
  const sd::Renderer* r = w.renderer.get();
  if (!r) {
    // Out of the index once the lists being walked are done with.
    if (!w.gone) {
      w.gone = true;
      dropped_.push_back(i);
    }
    return;
  }
  const bool between =
      sight.segments > 0 && r->enabled() && r->gameObject().activeInHierarchy() && InTheWay(w, sight);
  const float before = w.fade;
  w.fade = std::clamp(w.fade + (between ? step : -step), 0.0f, 1.0f);
  if (w.fade == before) return;
  Apply(w);
  if (w.fade > 0)
    AddFading(i);
  else if (w.fading >= 0)
    RemoveFading(i);
}

void OccluderFade::LateUpdate() {
  const playerScript* player = playerScript::Instacne.get();
  if (!player) return;
  if (!collected_) Collect();
  Drain();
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
  sight.roomLo = sight.lo - (0.01f + 1e-5f * glm::abs(sight.lo));
  sight.roomHi = sight.hi + (0.01f + 1e-5f * glm::abs(sight.hi));
  const float step = fadeSpeed * sd::Time::deltaTime();
  ++frame_;
  // A loose mesh that stood still since the last frame goes back into the cells.
  for (size_t k = loose_.size(); k-- > 0;) {
    const int i = loose_[k];
    Watched& w = watched_[static_cast<size_t>(i)];
    if (!w.renderer) {
      w.gone = true;
      Drop(i);
      continue;
    }
    if (w.pinned) continue;
    const std::uint64_t version = w.renderer->transform().worldVersion();
    if (version != w.looseVersion)
      w.looseVersion = version;
    else if (File(i))
      RemoveLoose(i);
    else
      w.pinned = true;
  }
  // Only what can be in the way is looked at: what is filed in the cells the sight covers,
  // what is loose, and what is still faded (to clear it).
  if (sight.segments > 0) {
    int cells[4];
    if (const long cover = CoverOf(sight.lo, sight.hi, cells); cover > 0 && cover <= kMostCells) {
      for (int x = cells[0]; x <= cells[2]; ++x)
        for (int z = cells[1]; z <= cells[3]; ++z)
          for (int e = heads_[static_cast<size_t>(BucketOf(x, z))]; e >= 0;) {
            const Entry& entry = entries_[static_cast<size_t>(e)];
            const int i = entry.mesh;
            e = entry.next;
            // A mesh filed in several of the cells is looked at in the first only; a clear one that
            // is not drawn (a hat not worn) stays clear, and is passed over here.
            Watched& w = watched_[static_cast<size_t>(i)];
            if (w.seen == frame_) continue;
            if (const sd::Renderer* r = w.renderer.get();
                r && w.fade == 0 && step >= 0 && !(r->enabled() && r->gameObject().activeInHierarchy())) {
              w.seen = frame_;
              continue;
            }
            Visit(i, sight, step);
          }
    } else {
      for (size_t i = 0; i < watched_.size(); ++i) Visit(static_cast<int>(i), sight, step);
    }
    for (size_t k = loose_.size(); k-- > 0;) Visit(loose_[k], sight, step);
  }
  for (size_t k = fading_.size(); k-- > 0;) Visit(fading_[k], sight, step);
  for (const int i : dropped_) Drop(i);
  dropped_.clear();
}

void OccluderFade::OnDisable() {
  for (Watched& w : watched_) {
    w.fade = 0;
    Apply(w);
    w.fading = -1;
  }
  fading_.clear();
}

float OccluderFade::FadeOf(const sd::GameObject& object) const {
  for (const Watched& w : watched_)
    if (w.renderer && &w.renderer->gameObject() == &object) return w.fade;
  return -1;
}
