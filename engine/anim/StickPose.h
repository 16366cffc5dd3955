#pragma once
// The stick-figure rig: a pose as a handful of joint angles, the clips that pose a figure for the
// states of its animation controller (registered by name by whoever makes the figures), and the
// forward kinematics that turn angles into the joints the renderer draws.
//
// Figure space: feet on the origin, +y up, +z forward (the way the figure faces), +x to its
// right. Lengths are for a figure 1.8 units tall and scale with the figure's height.
//
// Angles are degrees. A limb's `swing` turns it forward from hanging straight down (arms and
// legs alike), `raise` lifts it out to its own side, `elbow` bends the forearm forward, `knee`
// bends the shin back. `lean` pitches the whole body forward about the pelvis, `spine` bends the
// torso forward on top of that, `head` nods it forward.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace sd {

// Proportions of a figure 1.8 units tall, in figure units.
namespace stick {
inline constexpr float kPelvisY = 0.98f;
inline constexpr float kSpine = 0.52f;
inline constexpr float kNeckToHead = 0.2f;
inline constexpr float kShoulderHalf = 0.16f, kShoulderDrop = 0.05f;
inline constexpr float kUpperArm = 0.3f, kForearm = 0.3f;
inline constexpr float kHipHalf = 0.09f, kThigh = 0.46f, kShin = 0.435f;
}  // namespace stick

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

// A clip: the angles at time `t`, 0 to 1 over one cycle (or over the whole of a clip that does not
// loop).
using StickClip = StickAngles (*)(float t);

// The clips, by the name of the animator state they play for. The game registers its own (by
// static registration beside them), as it does its sounds.
class StickClips {
 public:
  // A second clip under a name already taken is refused with an error naming it.
  static void Add(const std::string& state, StickClip clip, bool looping);
  // The clip a state without one of its own plays; until it is set, such a state stands in the
  // rest pose.
  static void SetFallback(const std::string& state);
  // Registered names, sorted.
  static std::vector<std::string> Names();
};

// The clip played for an animator state: `phase` is the normalized time of the state (cycles
// and fraction for looping clips, 0 to 1 otherwise). A state without a clip plays the fallback.
StickAngles ClipPose(std::string_view state, float phase);
// Whether a clip is registered for the state.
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
