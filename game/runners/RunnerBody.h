#pragma once
// Base of the two course runners, the player's (playerScript) and the AI's (enemyscript): the
// movement-state flags, the course events both answer alike, the hazard hit and the respawn at
// the point a hazard volume names. What only one of them does stays in that class; the few
// places where the two differ inside a shared routine are the hooks at the end.
#include <string>

#include "game/runners/RunnerBehaviour.h"

namespace sd {
class Collider;
class SplineFollower;
}  // namespace sd
class gamemanager;
class PosSkin;

// Follow speeds of a course runner, in units per second along the spline.
struct RunnerSpeeds {
  float normal;  // plain running, and after a crawl tunnel, a ladder or water
  float settle;  // after a landing or a treadmill, and on a hit in mid-jump
  float jump;
  float swim;
  float slow;  // crawl tunnels and treadmills
};

class RunnerBody : public RunnerBehaviour {
  SD_COMPONENT(RunnerBody)

 public:
  bool dontMove = false;
  bool jump = false;
  bool crawl = false;
  bool ladder = false;
  float orgOffset = 6.02f;  // the follower's height offset on land

  // World position of the crown anchor.
  sd::Vector3 GetPosCrow() const;

  // Course events; the top of a ladder differs between the two.
  void LadderStart();
  virtual void LadderExit() = 0;
  void CrouchStartMethod();
  void CrouchEndMethod();
  void JumpMethod();
  void JumpExitMethod();
  // Animation events of the jump.
  void JumpStartAnim();
  void JumpEndAnim();

  // A hazard hit without a trigger volume; `other` names the respawn point.
  virtual void LaserMethod(sd::GameObject* other) = 0;
  // Back at the pending respawn point after 2 s.
  void respawn();

  // For the HUD, tools and tests.
  bool isHit() const { return hit; }
  double pendingRespawn() const { return respawnCount; }
  // Where the worn items sit (the hat under posSkin), when the runner has its anchors.
  const PosSkin* skinAnchors() const;

 protected:
  explicit RunnerBody(const RunnerSpeeds& speeds) : speeds(speeds) {}

  const RunnerSpeeds speeds;
  sd::Ref<sd::SplineFollower> follower;
  sd::Ref<PosSkin> posSkinControl;
  bool swim = false;
  bool crouch = false;
  bool hit = false;
  double respawnCount = 0;  // course percent of the pending respawn
  std::string countname;    // the volume that caused it

  // The parts every course runner looks up before its first frame: rigid body, follower
  // (stopped), animator, dust effect (hidden) and item anchors.
  void TakeParts();

  void SetFollow(bool on);
  void SetSpeed(float speed);
  void SetHeight(float y);
  void SetApplyRotation(bool on);
  void SetAnimSpeed(float speed);

  // In or out of a crawl tunnel, with its pace.
  void SetCrawl(bool on);
  // On or off a treadmill: the animation's pace and the follow speed.
  void SetTreadmillPace(bool on);
  // The "swim" and "run" volumes: into water at `waterOffset`, back on land at orgOffset.
  void EnterWaterVolume(const sd::GameObject& volume, float waterOffset);

  // The knock-down by a hazard volume: off a ladder, out of a crawl or a jump pose, FallPose
  // otherwise, then back to the respawn point the volume names.
  void TakeHit(const std::string& volumeName, const gamemanager* gm);
  // Hides the dust, marks the hit and sends the runner to the respawn point the volume names.
  void SendBack(const std::string& volumeName, const gamemanager* gm);

  // Pose resets for the end of a respawn wait.
  void GetOutOfWater();
  void StandUpInCrouchZone();

  // Puts the runner at a course percent, without firing the course markers on the way.
  void PlaceOnCourse(double percent);

  // A hazard volume's name read as the 1-based number of a respawn point; 0 when it is none.
  static int RespawnNumber(const std::string& volumeName);

  // The knock-down pose of a hit that does not come in mid-jump.
  virtual void FallPose() = 0;
  // The pose reset when the respawn wait is over, by the stretch the runner is in then.
  virtual void GetUp() = 0;
  // After the runner is back at its respawn point, before it may move again.
  virtual void Respawned() {}
  // A hazard volume whose name numbers no respawn point (a scene-data fault): the runner gets up
  // where it fell, and the level is told.
  virtual void NoRespawnPoint(const std::string& volumeName, const gamemanager* gm) const = 0;

 private:
  void SetWater(bool in, float offset);
  sd::Routine RespawnRoutine();
};
