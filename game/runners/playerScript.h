#pragma once
// The player's runner: the finger moves it along the course; stretches of the course change how.
//
// While the finger is held the spline follower carries the runner and the running pose, dust and
// sound play; lifting the finger stops it. Course markers and animation clips call the stretch
// operations below by name (crawl tunnels, ladders, treadmills, crouch zones, jumps); trigger
// volumes tagged "enemy", "swim" and "run" knock the runner down or put it in and out of water.
//
// Jumps: the animation controller enters its jump state only once "jump" is set, and the jump
// clip's own events are what set and clear it. A take-off marker therefore lists both operations,
// ["JumpMethod", "JumpStartAnim"]; the clip's start event then repeats JumpStartAnim harmlessly,
// and its end event (JumpEndAnim) lets the pose go back to running or standing.
#include <string>

#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"
#include "game/services/SoundPlayerState.h"

namespace sd {
class Animator;
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;
class SplineFollower;
}  // namespace sd
class DontDestroy;
class gamemanager;
class playerForce;
class PosSkin;

class playerScript : public sd::Behaviour {
  SD_COMPONENT(playerScript)

 public:
  static inline sd::Ref<playerScript> Instacne;

  bool dontMove = false;
  sd::Ref<sd::GameObject> smokeEffect;
  bool endgame = false;
  bool swim = false;
  bool crouch = false;
  bool jump = false;
  bool crawl = false;
  bool ladder = false;
  float orgOffset = 6.02f;
  float changeOffset = 5.12f;
  sd::Ref<sd::Transform> skinTrans;
  sd::Ref<sd::Transform> skinComboTrans;
  SoundPlayerState stateSound = SoundPlayerState::none;

  // The primary pointer as one frame sees it.
  struct Finger {
    bool pressed = false;  // went down this frame
    bool held = false;     // down this frame, including the frame it went down
    bool lifted = false;   // released this frame
    static Finger Read();
  };

  void Awake() override;
  void Start() override;
  void Update() override;
  // One frame of the finger logic for the given finger; Update passes the pointer's state.
  void FrameStep(const Finger& finger);
  void OnTriggerEnter(sd::Collider& other) override;

  // Dresses the runner in the worn items again.
  void SetCurSkinModel();
  // World position of the crown anchor.
  sd::Vector3 GetPosCrow() const;

  // Course events.
  void CrawlEnter();
  void CrawlExit();
  void LadderStart();
  void LadderExit();
  void SlowDown();
  void SpeedUp();
  void CrouchStartMethod();
  void CrouchEndMethod();
  void JumpMethod();
  void JumpExitMethod();
  // Animation events.
  void JumpStartAnim();
  void JumpEndAnim();
  void eventanimTest();

  // Treadmill fall-back: back on the course 0.04 behind where the finger let go, after 2.3 s.
  void RespawnDistance();
  // Back at the pending respawn point after 2 s.
  void respawn();
  // A hazard hit without a trigger volume; `other` names the respawn point.
  void LaserMethod(sd::GameObject* other);

  // For tests and tools.
  bool isHit() const { return hit; }
  bool onTreadmill() const { return pushBack; }
  double pendingRespawn() const { return respawnCount; }

 private:
  sd::Ref<sd::SplineFollower> splineFollower;
  sd::Ref<sd::Animator> playerAnim;
  bool pushBack = false;
  sd::Ref<sd::Rigidbody> rb;
  double respawnCount = 0;
  std::string countname;
  bool hit = false;
  sd::Ref<sd::SkinnedMeshRenderer> model;
  sd::Ref<DontDestroy> donDestroy;
  sd::Ref<gamemanager> gameManager;
  sd::Ref<PosSkin> posSkinControl;

  bool warnedNoManager_ = false;
  mutable sd::CachedComponent<playerForce> finale_;  // asked for every frame

  sd::Routine RespawnRoutine();
  sd::Routine RespawnDistanceRoutine();

  // The loss test: every place is taken and the player has none.
  bool RaceLost(const gamemanager& gm) const;
  // countname read as a 1-based respawn point number; the entry's percent in respawnCount.
  void TakeRespawnPoint(const std::string& volumeName);
  int RespawnIndex() const;

  gamemanager* Manager();
  void SetAnim(const char* param, bool on);
  bool GetAnim(const char* param) const;
  void EnableAnim(bool on);
  void SetSmoke(bool on);
  void SetFollow(bool on);
  void SetSpeed(float speed);
  void SetHeight(float y);
  void PlayerSound(SoundPlayerState state, bool loop);
  void PlaceOnCourse(double percent);
};
