#pragma once
// Carries its object along a SplinePath at a set speed and fires the path's position triggers on
// the object as it passes them.
//
// Two switches stop it: the follow switch (SetFollow) and the component's own enabled flag. A
// disabled component never moves its object, whatever the follow switch says. While following,
// each frame moves the percent on by followSpeed × deltaTime / length, places the object at the
// path point plus the motion offset and, when asked, turns it to face the path's horizontal
// direction. It stops at the end of the path (percent 1).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/spline/SplinePath.h"

namespace sd {

// How a path sample maps onto the object.
struct SplineMotion {
  // x: sideways, along the path's horizontal right axis; y: height, along world up.
  Vector2 offset{0, 0};
  // Turn the object about world up to face the path's horizontal direction (yaw only, so it
  // stays upright). Off: the rotation is left alone.
  bool applyRotationY = true;
};

class SplineFollower : public Behaviour {
  SD_COMPONENT(SplineFollower)

 public:
  Ref<SplinePath> spline;
  // Units per second along the path; a change applies from the next advance.
  float followSpeed = 1;

  bool follow() const { return follow_; }
  void SetFollow(bool on) { follow_ = on; }
  // The follow switch as operations without an argument, for course events and buttons.
  void StartFollowing() { follow_ = true; }
  void StopFollowing() { follow_ = false; }

  SplineMotion& motion() { return motion_; }
  const SplineMotion& motion() const { return motion_; }

  // Where the follower starts; setting it also moves the current percent there.
  double startPercent() const { return startPercent_; }
  void setStartPercent(double percent);

  // Current position along the path, 0 to 1.
  double clampedPercent() const { return percent_; }
  // Continues from `percent` (clamped to 0..1). Triggers between the old and the new percent do
  // not fire, and the object is not moved until the next advance.
  void SetPercent(double percent);
  // World point of the path at `percent`, without the motion offset; the object's position when
  // there is no path.
  Vector3 Evaluate(double percent) const;

  void Update() override;

 private:
  void Advance(float dt);
  void Place();
  void FireCrossed(double from, double to);
  // Logs the object's path and percent (an operation, for checking course events).
  void LogPosition();
  Vector2 offsetValue() const { return motion_.offset; }
  void setOffsetValue(const Vector2& v) { motion_.offset = v; }
  bool applyRotationYValue() const { return motion_.applyRotationY; }
  void setApplyRotationYValue(bool on) { motion_.applyRotationY = on; }

  SplineMotion motion_;
  bool follow_ = true;
  double startPercent_ = 0;
  double percent_ = 0;
  unsigned moves_ = 0;        // counts SetPercent calls, so trigger firing notices a jump made by a trigger
  Vector3 heading_{0, 0, 0};  // last horizontal direction of travel; zero until known
  size_t hint_ = 0;           // where on the path's table the last placing found its percent
  // The facing made for a heading, kept while the heading stays the same to the bit (a straight).
  Vector3 facedHeading_{0, 0, 0};
  Quaternion facing_{1, 0, 0, 0};
  bool faced_ = false;
  // The local rotation the facing last gave, under which parent and at which world version of it:
  // while all three hold, giving the same facing again would change nothing.
  Quaternion turnedTo_{1, 0, 0, 0};
  const Transform* turnedUnder_ = nullptr;
  std::uint64_t turnedUnderVersion_ = 0;
  bool turned_ = false;
  bool warnedNoPath_ = false;
  // Course events being fired, kept between frames so their room is reused.
  std::vector<size_t> crossed_;
  std::vector<OperationName> ops_;
  bool firing_ = false;
};

}  // namespace sd
