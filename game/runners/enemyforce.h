#pragma once
// An AI runner in the finish stretch: pushed forward under physics without pause, and its arrival
// at the podium (a place, or a loss when none is left). The HUD eliminates it through looseMethod.
#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Collider;
class Rigidbody;
}  // namespace sd

class enemyforce : public sd::Behaviour {
  SD_COMPONENT(enemyforce)

 private:
  sd::Ref<sd::Animator> aIAnim;
  sd::Ref<sd::Rigidbody> rb;
  bool dontMove = false;
  sd::Ref<sd::Collider> colls;

 public:
  // The body collider, on child 0 of the animated model.
  sd::Ref<sd::Collider> myColls;

 private:
  float force = 4.5f;
  sd::Ref<sd::GameObject> smokeEffect;
  bool loose = false;

 public:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sd::Collider& other) override;

  // Scheduled after a place is taken.
  void DanceMethod();
  void stop();
  // Elimination by the HUD when the player takes a place.
  void looseMethod();

  bool stopped() const { return dontMove; }
  bool eliminated() const { return loose; }

 private:
  void SetAnim(const char* param, bool on);
  void Halt();
};
