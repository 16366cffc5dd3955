/*
 * Builds cubic segments in world space from the control points, plus a table that pairs distance
 * along the curve with curve parameter. Setters only mark this data stale; Refresh rebuilds it
 * when a geometric query next needs it, so const queries may rewrite the mutable caches.
 * Evaluation goes from a percent through Locate to a segment and its local u, while length and
 * Project read the table directly. Trigger selection compares percents alone and needs neither.
 */
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(SplinePath, sd::Component)

void SplinePath::Register(TypeBuilder<SplinePath>& t) {
  // Points and closed go through their setters so that a write marks the cached curve stale; plain
  // fields would leave the old curve in use.
  t.property("points", &SplinePath::points, &SplinePath::setPoints)
      .property("closed", &SplinePath::closed, &SplinePath::setClosed)
      .field("triggers", &SplinePath::triggers)
      .field("endOperation", &SplinePath::endOperation);
}

namespace {
// Table rows per segment: enough that chord length and true arc length agree to well under a
// millimetre on course-sized segments.
constexpr int kSamplesPerSegment = 64;
}  // namespace

void SplinePath::setPoints(const std::vector<Vector3>& points) {
  points_ = points;
  dirty_ = true;
}

void SplinePath::setClosed(bool closed) {
  closed_ = closed;
  dirty_ = true;
}

void SplinePath::Refresh() const {
  // The version test spares fetching the matrix. A new version with an equal matrix stops at the
  // second test, and since the version is stored before it, the next call can stop at the first.
  const std::uint64_t version = transform().worldVersion();
  if (!dirty_ && version == builtVersion_) return;
  builtVersion_ = version;
  const glm::mat4 m = transform().localToWorld();
  if (!dirty_ && m == builtFor_) return;
  dirty_ = false;
  builtFor_ = m;
  segments_.clear();
  table_.clear();

  const int n = static_cast<int>(points_.size());
  // Both caches stay empty here, which is what the queries test before using them.
  if (n == 0) return;
  std::vector<glm::dvec3> p;
  p.reserve(points_.size());
  for (const Vector3& local : points_) p.emplace_back(Vector3(m * glm::vec4(local, 1.0f)));
  // A lone point becomes a constant piece: At gives the point for any u and Slope is zero, so
  // directions fall back to the object's forward.
  if (n == 1) {
    segments_.push_back({glm::dvec3(0), glm::dvec3(0), glm::dvec3(0), p[0]});
  } else {
    // Neighbours beyond an open path's ends are mirrored through the end points.
    auto at = [&](int i) -> glm::dvec3 {
      // The added n makes negative indices wrap: with n = 4, i = -1 gives (-1 + 4) % 4 = 3.
      if (closed_) return p[static_cast<size_t>(((i % n) + n) % n)];
      if (i < 0) return 2.0 * p[0] - p[1];
      if (i >= n) return 2.0 * p[static_cast<size_t>(n - 1)] - p[static_cast<size_t>(n - 2)];
      return p[static_cast<size_t>(i)];
    };
    const int count = closed_ ? n : n - 1;
    for (int i = 0; i < count; ++i) {
      const glm::dvec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
      // Centripetal knot spacing; repeated points get a unit spacing instead of a zero one.
      double d0 = std::sqrt(glm::length(p1 - p0));
      double d1 = std::sqrt(glm::length(p2 - p1));
      double d2 = std::sqrt(glm::length(p3 - p2));
      // d1 is settled first because the other two borrow it when their own spacing is too small to
      // divide by.
      if (d1 < 1e-4) d1 = 1;
      if (d0 < 1e-4) d0 = d1;
      if (d2 < 1e-4) d2 = d1;
      // End tangents of the non-uniform Catmull-Rom piece, rescaled to u in 0..1 (Hermite form).
      const glm::dvec3 m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
      const glm::dvec3 m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
      // These coefficients give p1 at u = 0 and p2 at u = 1, with slopes m1 and m2 there.
      segments_.push_back({2.0 * p1 - 2.0 * p2 + m1 + m2, -3.0 * p1 + 3.0 * p2 - 2.0 * m1 - m2, m1, p1});
    }
  }

  table_.reserve(segments_.size() * kSamplesPerSegment + 1);
  table_.push_back({0.0, 0.0, segments_[0].At(0.0)});
  for (size_t s = 0; s < segments_.size(); ++s) {
    // k starts at 1 because the row for u = 0 is already the last one pushed: two segments give 2
    // × 64 + 1 = 129 rows.
    for (int k = 1; k <= kSamplesPerSegment; ++k) {
      const double u = static_cast<double>(k) / kSamplesPerSegment;
      const glm::dvec3 pos = segments_[s].At(u);
      table_.push_back({static_cast<double>(s) + u,
                        table_.back().distance + glm::length(pos - table_.back().position), pos});
    }
  }
}

// Needs a non-empty table, so callers run Refresh and test segments_ first.
SplinePath::Location SplinePath::Locate(double percent, size_t* hint) const {
  percent = std::clamp(percent, 0.0, 1.0);
  const double total = table_.back().distance;
  const double nseg = static_cast<double>(segments_.size());
  // These values stand when the path has no length: percent is spread evenly over the segments and
  // the hint is left alone.
  double param = percent * nseg;
  double dParam = nseg;
  if (total > 1e-12) {
    const double s = percent * total;
    auto before = [](const Sample& a, double d) { return a.distance < d; };
    // The first sample at least s along. Every sample before a hint that lies short of s does too
    // (the table only grows), so the search can start at the hint: a step or two past it (a
    // frame's travel), then a short look past it, first.
    auto it = table_.begin();
    // A hint too far along, or beyond a table since rebuilt shorter, fails these tests and costs
    // only a full search.
    if (hint && *hint > 0 && *hint <= table_.size() && table_[*hint - 1].distance < s) {
      auto from = table_.begin() + static_cast<std::ptrdiff_t>(*hint);
      for (int k = 0; k < 2 && from != table_.end() && from->distance < s; ++k) ++from;
      if (from == table_.end() || !(from->distance < s)) {
        it = from;
      } else {
        // If the last of these 32 rows still falls short of s, the answer lies from near onwards;
        // otherwise it is among them.
        const auto near = table_.end() - from > 32 ? from + 32 : table_.end();
        it = near != table_.end() && (near - 1)->distance < s
                 ? std::lower_bound(near, table_.end(), s, before)
                 : std::lower_bound(from, near, s, before);
      }
    } else {
      it = std::lower_bound(table_.begin(), table_.end(), s, before);
    }
    // Stored before the end adjustments below, so percent 0 stores 0 and the next call searches
    // the whole table.
    if (hint) *hint = static_cast<size_t>(it - table_.begin());
    // The interpolation needs a row on either side: s = 0 finds row 0 itself, so the pair becomes
    // rows 0 and 1.
    if (it == table_.begin()) ++it;
    if (it == table_.end()) --it;
    const Sample& lo = *(it - 1);
    const Sample& hi = *it;
    const double span = hi.distance - lo.distance;
    // With rows at distances 2.0 and 2.5 and s = 2.1, f is 0.2; parameters 1.25 and 1.265625 then
    // give 1.253125, which is segment 1 at u = 0.253125.
    const double f = span > 0 ? (s - lo.distance) / span : 0.0;
    param = lo.param + f * (hi.param - lo.param);
    dParam = span > 0 ? (hi.param - lo.param) / span * total : 0.0;
  }
  // Percent 1 gives a param equal to the segment count: with 3 segments, 3.0 becomes segment 2 at
  // u = 1.
  const size_t seg = std::min(static_cast<size_t>(std::max(param, 0.0)), segments_.size() - 1);
  return {seg, std::clamp(param - static_cast<double>(seg), 0.0, 1.0), dParam};
}

Vector3 SplinePath::Evaluate(double percent) const {
  Refresh();
  if (segments_.empty()) return transform().position();
  const Location l = Locate(percent);
  return Vector3(segments_[l.segment].At(l.u));
}

Vector3 SplinePath::EvaluateNear(double percent, size_t& hint) const {
  Refresh();
  if (segments_.empty()) return transform().position();
  const Location l = Locate(percent, &hint);
  return Vector3(segments_[l.segment].At(l.u));
}

Vector3 SplinePath::EvaluateTangent(double percent) const {
  Refresh();
  if (segments_.empty()) return Vector3(0);
  const Location l = Locate(percent);
  // Slope is per unit of u, so the chain rule multiplies it by the change of u per unit of
  // percent.
  return Vector3(segments_[l.segment].Slope(l.u) * l.dudPercent);
}

Vector3 SplinePath::EvaluateDirection(double percent) const {
  Refresh();
  if (!segments_.empty()) {
    const Location l = Locate(percent);
    const glm::dvec3 slope = segments_[l.segment].Slope(l.u);
    const double len = glm::length(slope);
    if (len > 1e-9) return Vector3(slope / len);
  }
  return transform().forward();
}

void SplinePath::EvaluatePointAndDirection(double percent, Vector3& point, Vector3& direction) const {
  size_t hint = 0;  // none: the whole table is searched
  EvaluatePointAndDirection(percent, point, direction, hint);
}

void SplinePath::EvaluatePointAndDirection(double percent, Vector3& point, Vector3& direction,
                                           size_t& hint) const {
  Refresh();
  if (segments_.empty()) {
    point = transform().position();
    direction = transform().forward();
    return;
  }
  const Location l = Locate(percent, &hint);
  const Segment& s = segments_[l.segment];
  point = Vector3(s.At(l.u));
  const glm::dvec3 slope = s.Slope(l.u);
  const double len = glm::length(slope);
  direction = len > 1e-9 ? Vector3(slope / len) : transform().forward();
}

double SplinePath::length() const {
  Refresh();
  return table_.empty() ? 0.0 : table_.back().distance;
}

double SplinePath::Project(const Vector3& worldPoint) const {
  Refresh();
  if (table_.size() < 2 || table_.back().distance <= 1e-12) return 0.0;
  const glm::dvec3 q(worldPoint);
  double best = 0, bestDistance2 = -1;
  for (size_t i = 1; i < table_.size(); ++i) {
    const Sample& lo = table_[i - 1];
    const Sample& hi = table_[i];
    // Distance is measured to the straight chords between rows, so the result is as fine as the
    // table rather than exact on the curve.
    const glm::dvec3 chord = hi.position - lo.position;
    const double len2 = glm::dot(chord, chord);
    const double f = len2 > 0 ? std::clamp(glm::dot(q - lo.position, chord) / len2, 0.0, 1.0) : 0.0;
    const glm::dvec3 nearest = lo.position + f * chord;
    const double d2 = glm::dot(q - nearest, q - nearest);
    // The strict comparison keeps the earliest of equally near places; -1 marks that none has been
    // taken yet.
    if (bestDistance2 < 0 || d2 < bestDistance2) {
      bestDistance2 = d2;
      best = lo.distance + f * (hi.distance - lo.distance);
    }
  }
  return std::clamp(best / table_.back().distance, 0.0, 1.0);
}

std::vector<size_t> SplinePath::TriggersCrossed(double from, double to) const {
  std::vector<size_t> out;
  TriggersCrossed(from, to, out);
  return out;
}

void SplinePath::TriggersCrossed(double from, double to, std::vector<size_t>& out) const {
  out.clear();
  // Open at from and closed at to, so back-to-back steps report a trigger once: one at 0.3 belongs
  // to the step 0.2 to 0.3, not to 0.3 to 0.4.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i].percent > from && triggers[i].percent <= to) out.push_back(i);
  // By percent, ties in list order: an insertion sort (the list comes mostly in order and it
  // needs no buffer).
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && triggers[out[j]].percent < triggers[out[j - 1]].percent; --j)
      std::swap(out[j], out[j - 1]);
}

}  // namespace sd
