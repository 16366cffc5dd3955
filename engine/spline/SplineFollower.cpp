#include "engine/spline/SplineFollower.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(SplineFollower, sd::Behaviour)

void SplineFollower::Register(TypeBuilder<SplineFollower>& t) {
  t.field("spline", &SplineFollower::spline)
      .field("followSpeed", &SplineFollower::followSpeed)
      .property("follow", &SplineFollower::follow, &SplineFollower::SetFollow)
      .property("offset", &SplineFollower::offsetValue, &SplineFollower::setOffsetValue)
      .property("applyRotationY", &SplineFollower::applyRotationYValue,
                &SplineFollower::setApplyRotationYValue)
      .property("startPercent", &SplineFollower::startPercent, &SplineFollower::setStartPercent)
      .op("SetFollow", &SplineFollower::SetFollow)
      .op("StartFollowing", &SplineFollower::StartFollowing)
      .op("StopFollowing", &SplineFollower::StopFollowing)
      .op("LogPosition", &SplineFollower::LogPosition);
}

namespace {
// A direction whose horizontal part is shorter than this (about 3 degrees from vertical) counts as
// vertical: it says nothing reliable about the heading.
constexpr float kMinHorizontal = 0.05f;
}  // namespace

void SplineFollower::setStartPercent(double percent) {
  startPercent_ = std::clamp(percent, 0.0, 1.0);
  percent_ = startPercent_;
}

void SplineFollower::SetPercent(double percent) {
  percent_ = std::clamp(percent, 0.0, 1.0);
  ++moves_;
}

Vector3 SplineFollower::Evaluate(double percent) const {
  const SplinePath* path = spline.get();
  return path ? path->Evaluate(percent) : transform().position();
}

void SplineFollower::Update() {
  if (!follow_) return;
  if (!spline) {
    if (!warnedNoPath_) Log::Warning("SplineFollower on '{}' has no spline to follow", gameObject().path());
    warnedNoPath_ = true;
    return;
  }
  Advance(Time::deltaTime());
}

void SplineFollower::Advance(float dt) {
  // Room for every trigger of the path from the first advance on, so that a crossing later in
  // the run does not grow the list.
  if (crossed_.capacity() < spline->triggers.size()) crossed_.reserve(spline->triggers.size());
  const double from = percent_;
  const double length = spline->length();
  const double step = static_cast<double>(followSpeed) * dt;
  double to = from;
  if (length > 1e-9)
    to = from + step / length;
  else if (step != 0)
    to = step > 0 ? 1.0 : 0.0;  // nothing to travel: any motion reaches an end
  percent_ = std::clamp(to, 0.0, 1.0);
  Place();
  if (percent_ > from) FireCrossed(from, percent_);
}

void SplineFollower::Place() {
  Vector3 point, dir;
  spline->EvaluatePointAndDirection(percent_, point, dir, hint_);
  const Vector3 flat(dir.x, 0, dir.z);
  const float horizontal = glm::length(flat);
  bool level = horizontal >= kMinHorizontal;
  // On a steep stretch, a horizontal part pointing back against the heading is the curve rounding
  // the foot or top of a ladder, not a turn of the course: keep facing the way we were going.
  if (level && heading_ != Vector3(0) && std::fabs(dir.y) > horizontal && glm::dot(flat, heading_) < 0)
    level = false;
  if (level) {
    heading_ = glm::normalize(flat);
  } else if (heading_ == Vector3(0)) {
    // Starting on a vertical stretch: take the object's own heading.
    const Vector3 f = transform().forward();
    const Vector3 own(f.x, 0, f.z);
    heading_ = glm::length(own) >= kMinHorizontal ? glm::normalize(own) : Vector3(0, 0, 1);
  }
  const Vector3 up = math::up();
  const Vector3 right = glm::cross(up, heading_);
  Transform& t = transform();
  t.setPosition(point + right * motion_.offset.x + up * motion_.offset.y);
  if (motion_.applyRotationY && level) {
    bool fresh = false;
    if (!faced_ || !math::SameBits(facedHeading_, heading_)) {
      facing_ = math::LookRotation(heading_, up);
      facedHeading_ = heading_;
      faced_ = true;
      fresh = true;
    }
    // The same facing under a parent that has not moved gives the local rotation it gave before;
    // when that is still the local rotation, there is nothing to do.
    const Transform* parent = t.parent();
    const std::uint64_t parentVersion = parent ? parent->worldVersion() : 0;
    if (fresh || !turned_ || parent != turnedUnder_ || parentVersion != turnedUnderVersion_ ||
        !math::SameBits(t.localRotation(), turnedTo_)) {
      t.setRotation(facing_);
      turnedTo_ = t.localRotation();
      turnedUnder_ = parent;
      turnedUnderVersion_ = parentVersion;
      turned_ = true;
    }
  }
}

void SplineFollower::FireCrossed(double from, double to) {
  const bool nested = firing_;
  // Most advances cross nothing: that is found out before anything is made ready for calls.
  if (!nested) {
    spline->TriggersCrossed(from, to, crossed_);
    if (crossed_.empty() && !(to >= 1.0 && from < 1.0 && !spline->endOperation.empty())) return;
  }
  const Ref<SplineFollower> self(this);
  const Ref<SplinePath> path = spline;
  const unsigned moves = moves_;
  // Stop once the follower is gone or a called operation has moved it elsewhere.
  auto interrupted = [&] { return !self || !path || moves_ != moves; };
  // The follower's own lists, unless an operation brought us back here while they are in use.
  std::vector<size_t> localCrossed;
  std::vector<OperationName> localOps;
  std::vector<size_t>& crossed = nested ? localCrossed : crossed_;
  std::vector<OperationName>& ops = nested ? localOps : ops_;
  firing_ = true;
  if (nested) path->TriggersCrossed(from, to, crossed);
  bool stop = false;
  for (size_t k = 0; k < crossed.size() && !stop; ++k) {
    const size_t index = crossed[k];
    if ((stop = interrupted() || index >= path->triggers.size())) break;
    ops = path->triggers[index].operations;  // a copy: operations may edit the path
    for (const OperationName& op : ops) {
      if (!op.empty()) gameObject().SendMessage(op.name, op.arg);
      if ((stop = interrupted())) break;
    }
  }
  if (!self) return;  // destroyed by an operation: nothing of it may be touched
  firing_ = nested;
  if (stop) return;
  if (to >= 1.0 && from < 1.0 && !path->endOperation.empty()) {
    const std::string op = path->endOperation.name;
    gameObject().SendMessage(op);
  }
}

void SplineFollower::LogPosition() { Log::Info("{}: spline percent {:.4f}", gameObject().path(), percent_); }

}  // namespace sd
