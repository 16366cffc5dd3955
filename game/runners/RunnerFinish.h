#pragma once
// Base of the two finish-stretch components, the player's (playerForce) and the AI's (enemyforce):
// the push under physics, the arrival on the podium when a place is free, and the stop when none is.
#include "game/runners/RunnerBehaviour.h"

namespace sd {
class Collider;
}  // namespace sd
class gamemanager;

class RunnerFinish : public RunnerBehaviour {
  SD_COMPONENT(RunnerFinish)

 public:
  // The runner has arrived, lost or been eliminated: it is no longer pushed.
  bool stopped() const { return dontMove; }

 protected:
  float force = 4.5f;  // impulse added per physics step
  bool dontMove = false;
  sd::Ref<sd::Collider> colls;    // the podium volume the runner arrived in
  sd::Ref<sd::Collider> myColls;  // the body collider, on child 0 of the animated model

  // On creation: the push, the rigid body, the animator and the body collider.
  void TakeParts();
  // First frame: the body goes dynamic and the leader's crown is hidden.
  void EnterStretch();
  // One push along world forward.
  void Push();
  // Takes the free place: counts and logs it, untags the runner and hops onto the podium with a
  // little forward drift (`hopForward`).
  void TakePlace(gamemanager& gm, sd::Collider& podium, float hopForward);
  // No place left, or eliminated: the runner stops dead, solid again, in its losing pose.
  void Lose();
};
