/*
 * Turns an animator state's name and phase into joint angles by looking up a registered clip, and
 * turns those angles into joint positions by walking outwards from the pelvis. The clip table is
 * one shared registry: Add and SetFallback fill it and ClipPose reads it. Blend and Solve touch no
 * shared state, so angles can be mixed freely before Solve is called once on the result.
 */
#include "engine/anim/StickPose.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace sd {

namespace {

using namespace stick;

// Rounding down rather than towards zero keeps the result in one cycle for negative input too:
// 2.25 gives 0.25 and -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

Quaternion Rx(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vector3(1, 0, 0)); }
Quaternion Ry(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vector3(0, 1, 0)); }
Quaternion Rz(float deg) { return glm::angleAxis(deg * math::kDeg2Rad, Vector3(0, 0, 1)); }

LimbAngles Lerp(const LimbAngles& a, const LimbAngles& b, float t) {
  return {a.swing + (b.swing - a.swing) * t, a.raise + (b.raise - a.raise) * t,
          a.bend + (b.bend - a.bend) * t};
}

struct Entry {
  StickClip clip;
  bool looping;
};

struct Registry {
  // The transparent std::less<> lets find take a string_view without building a std::string for
  // each lookup.
  std::map<std::string, Entry, std::less<>> clips;
  std::string fallback;  // the clip of a state without one; none: the rest pose
};

Registry& Clips() {
  // Built on the first call, so a clip registered during static initialisation finds the table
  // ready whichever source file runs first.
  static Registry registry;
  return registry;
}

StickAngles Play(const Entry& e, float phase) {
  // At phase 1.3 a looping clip plays at 0.3, while one that does not loop holds its end at 1.
  return e.clip(e.looping ? Frac(phase) : math::Clamp01(phase));
}

}  // namespace

// Angles mix as plain numbers, not by the shorter turn: halfway from 350 to 10 is 180. A `t`
// outside 0 to 1 is not clamped and extrapolates.
StickAngles Blend(const StickAngles& a, const StickAngles& b, float t) {
  StickAngles r;
  r.root = a.root + (b.root - a.root) * t;
  auto f = [t](float x, float y) { return x + (y - x) * t; };
  r.lean = f(a.lean, b.lean);
  r.roll = f(a.roll, b.roll);
  r.yaw = f(a.yaw, b.yaw);
  r.spine = f(a.spine, b.spine);
  r.twist = f(a.twist, b.twist);
  r.head = f(a.head, b.head);
  r.headYaw = f(a.headYaw, b.headYaw);
  r.armL = Lerp(a.armL, b.armL, t);
  r.armR = Lerp(a.armR, b.armR, t);
  r.legL = Lerp(a.legL, b.legL, t);
  r.legR = Lerp(a.legR, b.legR, t);
  return r;
}

void StickClips::Add(const std::string& state, StickClip clip, bool looping) {
  // A null clip is rejected before emplace runs, and emplace leaves an existing entry untouched.
  if (!clip || !Clips().clips.emplace(state, Entry{clip, looping}).second)
    Log::Error("stick clip \"{}\" is registered twice or without a clip; the first stays", state);
}

void StickClips::SetFallback(const std::string& state) { Clips().fallback = state; }

std::vector<std::string> StickClips::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Clips().clips) names.push_back(name);
  return names;
}

bool HasClip(std::string_view state) { return Clips().clips.find(state) != Clips().clips.end(); }

StickAngles ClipPose(std::string_view state, float phase) {
  const Registry& r = Clips();
  auto it = r.clips.find(state);
  if (it == r.clips.end()) it = r.clips.find(r.fallback);
  if (it == r.clips.end()) return StickAngles{};
  return Play(it->second, phase);
}

StickPose Solve(const StickAngles& a, float height) {
  const float k = height / 1.8f;
  StickPose p;
  p.headRadius *= k;
  p.torsoRadius *= k;
  p.armRadius *= k;
  p.legRadius *= k;

  // The rightmost turn applies first: roll, then lean, then yaw.
  const Quaternion root = Ry(a.yaw) * Rx(a.lean) * Rz(a.roll);
  const Quaternion torso = root * Rx(a.spine) * Ry(a.twist);
  const Vector3 down(0, -1, 0), up(0, 1, 0);

  p.pelvis = (Vector3(0, kPelvisY, 0) + a.root) * k;
  p.neck = p.pelvis + torso * (up * (kSpine * k));
  p.torsoRotation = torso;
  p.headRotation = torso * Rx(a.head) * Ry(a.headYaw);
  p.head = p.neck + p.headRotation * (up * (kNeckToHead * k));

  // side: -1 left, +1 right. Limbs raise towards their own side.
  auto limb = [&](const Quaternion& parent, const LimbAngles& l, float side, float upper, float lower,
                  bool knee, const Vector3& start, Vector3& mid, Vector3& end) {
    // Limbs hang along -y, and a positive turn about x would carry them back, so swing is negated
    // to go forward.
    const Quaternion q1 = parent * Rz(side * l.raise) * Rx(-l.swing);
    mid = start + q1 * (down * (upper * k));
    const Quaternion q2 = q1 * Rx(knee ? l.bend : -l.bend);
    end = mid + q2 * (down * (lower * k));
  };
  p.shoulderL = p.neck + torso * (Vector3(-kShoulderHalf, -kShoulderDrop, 0) * k);
  p.shoulderR = p.neck + torso * (Vector3(kShoulderHalf, -kShoulderDrop, 0) * k);
  limb(torso, a.armL, -1, kUpperArm, kForearm, false, p.shoulderL, p.elbowL, p.handL);
  limb(torso, a.armR, 1, kUpperArm, kForearm, false, p.shoulderR, p.elbowR, p.handR);
  // Hips hang on `root`, not `torso`, so bending or twisting the spine leaves the legs where they
  // are.
  p.hipL = p.pelvis + root * (Vector3(-kHipHalf, -0.02f, 0) * k);
  p.hipR = p.pelvis + root * (Vector3(kHipHalf, -0.02f, 0) * k);
  limb(root, a.legL, -1, kThigh, kShin, true, p.hipL, p.kneeL, p.footL);
  limb(root, a.legR, 1, kThigh, kShin, true, p.hipR, p.kneeR, p.footR);
  return p;
}

}  // namespace sd
