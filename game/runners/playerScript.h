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
#include "game/runners/RunnerBody.h"
#include "game/services/SoundPlayerState.h"

namespace sd {
class SkinnedMeshRenderer;
}  // namespace sd
class DontDestroy;
class playerForce;

class playerScript : public RunnerBody {
  SD_COMPONENT(playerScript)

 public:
  // Follow speeds: 10 normal, 5.5 jumping, 5 swimming, 4 crawling and on a treadmill.
  static constexpr RunnerSpeeds kSpeeds{.normal = 10, .settle = 10, .jump = 5.5f, .swim = 5, .slow = 4};

  static inline sd::Ref<playerScript> Instacne;

  playerScript() : RunnerBody(kSpeeds) {}

  // dontMove, jump, crawl, ladder and orgOffset come with the runner body.
  using RunnerBody::smokeEffect;
  bool endgame = false;
  using RunnerBody::crouch;
  using RunnerBody::swim;
  float changeOffset = 5.12f;  // the follower's height offset in water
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
  void Update() override;
  // One frame of the finger logic for the given finger; Update passes the pointer's state.
  void FrameStep(const Finger& finger);
  void OnTriggerEnter(sd::Collider& other) override;

  // Dresses the runner in the worn items again.
  void SetCurSkinModel();

  // Course events of the player alone.
  void CrawlEnter();
  void CrawlExit();
  void SlowDown();
  void SpeedUp();
  // Animation event.
  void eventanimTest();
  // Events of every course runner that the player answers its own way.
  void LadderExit() override;
  void LaserMethod(sd::GameObject* other) override;

  // Treadmill fall-back: back on the course 0.04 behind where the finger let go, after 2.3 s.
  void RespawnDistance();

  // For tests and tools.
  bool onTreadmill() const { return pushBack; }

 private:
  bool pushBack = false;
  sd::Ref<sd::SkinnedMeshRenderer> model;
  sd::Ref<DontDestroy> donDestroy;
  sd::Ref<gamemanager> gameManager;

  bool warnedNoManager_ = false;
  mutable sd::CachedComponent<playerForce> finale_;  // asked for every frame

  sd::Routine RespawnDistanceRoutine();

  // The loss test: every place is taken and the player has none.
  bool RaceLost(const gamemanager& gm) const;

  void FallPose() override;
  void GetUp() override;
  void Respawned() override;
  void NoRespawnPoint(const std::string& volumeName, const gamemanager* gm) const override;

  gamemanager* Manager();
  void PlayerSound(SoundPlayerState state, bool loop);
};
