#pragma once
// A smooth path through control points, with position triggers that fire course events for the
// followers passing them.
//
// The curve is a centripetal Catmull-Rom spline (knot spacing = square root of the distance between
// neighbouring points): it passes through every control point and, unlike the uniform kind, never
// forms cusps or self-loops on unevenly spaced points. An open path's ends get mirrored phantom
// points; a closed path joins the last point back to the first.
//
// Positions along the path are given as a percent from 0 (first point) to 1 (end of the path),
// mapped linearly to arc length through a densely sampled table, so that moving the percent at a
// steady rate moves along the curve at a steady speed.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/spline/OperationName.h"

namespace sd {

// A point along the path whose operations are called on the follower's object when a follower
// passes it going forwards.
struct SplineTrigger {
  double percent = 0;
  std::vector<OperationName> operations;
  std::string name;  // optional, for tools and messages

  static void Describe(RecordBuilder<SplineTrigger>& r) {
    r.field("percent", &SplineTrigger::percent)
        .field("operations", &SplineTrigger::operations)
        .field("name", &SplineTrigger::name);
  }
};

class SplinePath : public Component {
  SD_COMPONENT(SplinePath)

 public:
  // Control points, in the local space of the path's object.
  std::vector<Vector3> points() const { return points_; }
  void setPoints(const std::vector<Vector3>& points);
  bool closed() const { return closed_; }
  void setClosed(bool closed);

  std::vector<SplineTrigger> triggers;
  // Called on a follower's object when it reaches the end of the path (percent 1); empty for none.
  OperationName endOperation;

  // World point at `percent` (clamped to 0..1). With no control points, the object's position.
  Vector3 Evaluate(double percent) const;
  // Evaluate for a run of percents that mostly grow from one to the next (points along the way
  // ahead): `hint` keeps where the last one was found (start it at 0), so that the search of the
  // path starts there. The point is the one Evaluate gives.
  Vector3 EvaluateNear(double percent, size_t& hint) const;
  // Derivative of the world point with respect to percent; its length is about length().
  Vector3 EvaluateTangent(double percent) const;
  // Unit direction of travel at `percent`; the object's forward where the path has no length.
  Vector3 EvaluateDirection(double percent) const;
  // Evaluate and EvaluateDirection at once (one search of the path).
  void EvaluatePointAndDirection(double percent, Vector3& point, Vector3& direction) const;
  // The same for a percent that mostly grows from one call to the next (a follower's), with
  // `hint` as in EvaluateNear.
  void EvaluatePointAndDirection(double percent, Vector3& point, Vector3& direction, size_t& hint) const;
  // World length of the path.
  double length() const;
  // Percent of the path point nearest to `worldPoint`.
  double Project(const Vector3& worldPoint) const;

  // Indices of the triggers with from < percent <= to, in percent order (declared order on ties).
  std::vector<size_t> TriggersCrossed(double from, double to) const;
  // The same into `out`, which keeps its room (no allocation once it has grown).
  void TriggersCrossed(double from, double to, std::vector<size_t>& out) const;

 private:
  // One cubic piece: p(u) = ((a u + b) u + c) u + d for u in 0..1, world space.
  struct Segment {
    glm::dvec3 a, b, c, d;
    glm::dvec3 At(double u) const { return ((a * u + b) * u + c) * u + d; }
    glm::dvec3 Slope(double u) const { return (3.0 * a * u + 2.0 * b) * u + c; }
  };
  // One row of the arc-length table: curve parameter (segment index + u) and distance so far.
  struct Sample {
    double param;
    double distance;
    glm::dvec3 position;
  };
  struct Location {
    size_t segment;
    double u;
    double dudPercent;  // rate of u per unit of percent around this point
  };

  // Rebuilds the segments and the table when the points or the object's placement changed.
  void Refresh() const;
  // `hint`, when given, is where to start looking, and is set to where the percent was found.
  Location Locate(double percent, size_t* hint = nullptr) const;

  std::vector<Vector3> points_;
  bool closed_ = false;

  mutable std::vector<Segment> segments_;
  mutable std::vector<Sample> table_;
  mutable glm::mat4 builtFor_{0.0f};
  mutable std::uint64_t builtVersion_ = 0;  // world version of the transform when last checked
  mutable bool dirty_ = true;
};

}  // namespace sd
