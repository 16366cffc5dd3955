#pragma once
// A computer-controlled runner: follows the course on its spline follower while its look-ahead ray
// finds no hazard, reacts to the course's stretches and trigger volumes, and retires when every
// finishing place is taken without it or when the HUD eliminates it.
#include <string>

#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Collider;
class Rigidbody;
class SplineFollower;
}  // namespace sd
class PosSkin;

class enemyscript : public sd::Behaviour {
  SD_COMPONENT(enemyscript)

 public:
  sd::Ref<sd::SplineFollower> sF;

 private:
  sd::Ref<sd::Animator> aiAnim;

 public:
  // The point the look-ahead ray starts from (the runner's eyes).
  sd::Ref<sd::Transform> rayPos;

 private:
  bool hit = false;
  bool wait = false;
  double respawnCount = 0;
  std::string countname;
  bool swim = false;
  sd::Ref<sd::GameObject> smokeEffect;
  bool over = false;
  bool crouch = false;

 public:
  // Set by the HUD when it eliminates this runner.
  bool loose = false;
  float orgOffset = 6.02f;
  float startOffset = 5.52f;
  bool dontMove = false;
  bool jump = false;
  bool ladder = false;
  bool crawl = false;

 private:
  sd::Ref<sd::Rigidbody> rb;
  bool checkEnemy = false;
  sd::Ref<PosSkin> posSkinControl;
  bool crouchLongTime = false;

 public:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(sd::Collider& other) override;

  // World position of the crown anchor.
  sd::Vector3 GetPosCrow() const;

  // Course events.
  void SetCrouchTime(bool longRay);
  void LadderStart();
  void LadderExit();
  void animSpeed();
  void animSlow();
  void CrouchStartMethod();
  void CrouchEndMethod();
  void CrawlMethodStart();
  void CrawlMethodEnd();
  void JumpMethod();
  void JumpExitMethod();
  void RandomStop();
  // Animation events of the jump.
  void JumpStartAnim();
  void JumpEndAnim();
  // A hazard hit without a trigger volume; `other` names the respawn point.
  void LaserMethod(sd::GameObject* other);

  // Read-only views for the HUD, tools and tests.
  bool retired() const { return over; }
  bool waiting() const { return wait; }
  bool isHit() const { return hit; }
  double pendingRespawn() const { return respawnCount; }
  bool inCrouchZone() const { return crouch; }
  bool longCrouchRay() const { return crouchLongTime; }
  bool inWater() const { return swim; }
  bool sawSomething() const { return checkEnemy; }

 private:
  void SetAnim(const char* param, bool on);
  void SetAnimEnabled(bool on);
  void SetSmoke(bool on);
  void Follow(bool on);
  void SetSpeed(float speed);
  void SetHeight(float y);
  void SetApplyRotation(bool on);
  void Retire();
  void LookAhead();
  // The respawn point numbered by a hazard volume's name.
  double RespawnPoint(const std::string& name) const;
  sd::Routine StopMoving();
  sd::Routine Respawn();
};
