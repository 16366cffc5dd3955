#pragma once
// The stick-figure rig: a pose as a handful of joint angles, the clips that pose the runner for
// every state of its animation controller, and the forward kinematics that turn angles into the
// joints the renderer draws.
//
// Figure space: feet on the origin, +y up, +z forward (the way the runner faces), +x to its
// right. Lengths are for a figure 1.8 units tall and scale with the figure's height.
//
// Angles are degrees. A limb's `swing` turns it forward from hanging straight down (arms and
// legs alike), `raise` lifts it out to its own side, `elbow` bends the forearm forward, `knee`
// bends the shin back. `lean` pitches the whole body forward about the pelvis, `spine` bends the
// torso forward on top of that, `head` nods it forward.
#include <string_view>

#include "engine/core/Math.h"

namespace sd {

struct LimbAngles {
  float swing = 0, raise = 0, bend = 0;
};

struct StickAngles {
  Vector3 root{0, 0, 0};  // pelvis offset from its standing place, figure units
  float lean = 0, roll = 0, yaw = 0;
  float spine = 0, twist = 0;
  float head = 0, headYaw = 0;
  LimbAngles armL, armR, legL, legR;
};

// Component-wise blend: a at t = 0, b at t = 1.
StickAngles Blend(const StickAngles& a, const StickAngles& b, float t);

// The clip played for an animator state: `phase` is the normalized time of the state (cycles
// and fraction for looping clips, 0 to 1 otherwise). Unknown states stand idle.
StickAngles ClipPose(std::string_view state, float phase);
// Whether ClipPose knows the state.
bool HasClip(std::string_view state);

// Joint positions in figure space.
struct StickPose {
  Vector3 pelvis, neck, head;
  Quaternion headRotation{1, 0, 0, 0};   // relative to standing straight
  Quaternion torsoRotation{1, 0, 0, 0};  // likewise
  Vector3 shoulderL, elbowL, handL, shoulderR, elbowR, handR;
  Vector3 hipL, kneeL, footL, hipR, kneeR, footR;
  // The middle of the torso, where a chest decoration sits.
  Vector3 chest() const { return (pelvis + neck) * 0.5f; }
  // Radii for drawing.
  float headRadius = 0.17f, torsoRadius = 0.075f, armRadius = 0.055f, legRadius = 0.065f;
};

// Forward kinematics for a figure of the given height.
StickPose Solve(const StickAngles& a, float height = 1.8f);

// The pose a figure stands in when nothing animates it.
inline StickPose RestPose(float height = 1.8f) { return Solve(StickAngles{}, height); }

}  // namespace sd
