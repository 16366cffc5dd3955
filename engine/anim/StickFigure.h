#pragma once
// A character drawn as a stick figure: a round head and capsule limbs posed from an animator's
// state and time (see StickPose.h). The figure stands on its object's origin and faces the
// object's forward axis; the renderer draws it with the material of the SkinnedMeshRenderer on
// the same object, so a skin that re-materials the body recolours the figure.
//
// The pose is worked out when the figure is drawn (the render system has the animation system pose
// every enabled figure before it lists a frame), so a headless run spends nothing on it.
// Without an animator the figure plays the clip named by `state` on its own, `phase` advancing by
// `cyclesPerSecond` (a spectator, a preview model, a pose gallery).
//
// Objects listed in `headFollowers` (the anchors hats and glasses hang on) move and turn with the
// head, and those in `bodyFollowers` (a skin's decoration) with the middle of the torso, each
// keeping the place it had relative to them when the figure woke up.
#include <vector>

#include "engine/anim/StickPose.h"
#include "engine/core/Engine.h"

namespace sd {

class Animator;

class StickFigure : public Behaviour {
  SD_COMPONENT(StickFigure)

 public:
  // The animator that poses the figure; the nearest one on this object or above it when unset.
  Ref<Animator> animator;
  float height = 1.8f;
  // Scales the thickness of the limbs.
  float thickness = 1;
  std::vector<Ref<Transform>> headFollowers;
  std::vector<Ref<Transform>> bodyFollowers;
  std::string state;  // empty: the fallback clip
  float phase = 0;
  float cyclesPerSecond = 0.8f;

  const StickPose& pose() const { return pose_; }
  // The angles behind the pose (for tests and tools).
  const StickAngles& angles() const { return angles_; }

  // Poses the figure from the animator now, and moves the followers with it.
  void UpdatePose();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Follower {
    Ref<Transform> transform;
    Vector3 restLocalPosition;
    Quaternion restLocalRotation;
    bool head;
  };
  StickAngles angles_;
  StickPose pose_;
  std::vector<Follower> followers_;
};

}  // namespace sd
