#pragma once
// A computer-controlled runner: follows the course on its spline follower while its look-ahead ray
// finds no hazard, reacts to the course's stretches and trigger volumes, and retires when every
// finishing place is taken without it or when the HUD eliminates it.
#include "game/runners/RunnerBody.h"

class enemyscript : public RunnerBody {
  SD_COMPONENT(enemyscript)

 public:
  // Follow speeds: 10 after a crawl tunnel, a ladder or water and on a hit on a ladder; 9.9 after a
  // landing or a treadmill and on a hit in mid-jump; 7.2 jumping; 5 swimming; 4 crawling and on a
  // treadmill.
  static constexpr RunnerSpeeds kSpeeds{.normal = 10, .settle = 9.9f, .jump = 7.2f, .swim = 5, .slow = 4};

  enemyscript() : RunnerBody(kSpeeds) {}

  // The runner's spline follower, under its own name.
  sd::Ref<sd::SplineFollower>& sF = follower;
  // The point the look-ahead ray starts from (the runner's eyes).
  sd::Ref<sd::Transform> rayPos;
  // Set by the HUD when it eliminates this runner.
  bool loose = false;
  // dontMove, jump, ladder, crawl and orgOffset come with the runner body.
  float startOffset = 5.52f;  // the follower's height offset in water

 private:
  bool wait = false;
  bool over = false;
  bool checkEnemy = false;
  bool crouchLongTime = false;

 public:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(sd::Collider& other) override;

  // Course events of the AI alone.
  void SetCrouchTime(bool longRay);
  void animSpeed();
  void animSlow();
  void CrawlMethodStart();
  void CrawlMethodEnd();
  void RandomStop();
  // Events of every course runner that the AI answers its own way.
  void LadderExit() override;
  void LaserMethod(sd::GameObject* other) override;

  // Read-only views for the HUD, tools and tests.
  bool retired() const { return over; }
  bool waiting() const { return wait; }
  bool inCrouchZone() const { return crouch; }
  bool longCrouchRay() const { return crouchLongTime; }
  bool inWater() const { return swim; }
  bool sawSomething() const { return checkEnemy; }

 private:
  void Retire();
  void LookAhead();
  sd::Routine StopMoving();

  void FallPose() override;
  void GetUp() override;
  void Respawned() override;
  void NoRespawnPoint(const std::string& volumeName, const gamemanager* gm) const override;
};
