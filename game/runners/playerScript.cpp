/*
 * Moves the player's runner along the course while the finger is held and stops it when the finger
 * lifts. Each frame takes one finger reading and passes it through the stretch poses, the loss
 * check, the treadmill and at last plain running; an earlier stage can return and so keep the
 * later ones from acting. Hazards arrive through the trigger handler and use the shared
 * knock-down, while letting go on a treadmill has its own shorter way back. Awake has to find the
 * parts and the item anchors before it dresses the runner.
 */
#include "game/runners/playerScript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reset.h"
#include "engine/device/Handheld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/PosSkin.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/HitFeedback.h"
#include "game/runners/RunnerParts.h"
#include "game/runners/playerForce.h"
#include "game/services/AudioManager.h"
#include "game/services/PoolManager.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(playerScript, RunnerBody)

SD_ON_RESET(playerScript, ResetOrder::Game, [] { playerScript::Instacne = nullptr; })

void playerScript::Register(sd::TypeBuilder<playerScript>& t) {
  t.field("dontMove", &playerScript::dontMove)
      .field("smokeEffect", &playerScript::smokeEffect)
      .field("endgame", &playerScript::endgame)
      .field("swim", &playerScript::swim)
      .field("crouch", &playerScript::crouch)
      .field("jump", &playerScript::jump)
      .field("crawl", &playerScript::crawl)
      .field("ladder", &playerScript::ladder)
      .field("changeOffset", &playerScript::changeOffset)
      .field("skinTrans", &playerScript::skinTrans)
      .field("skinComboTrans", &playerScript::skinComboTrans)
      .field("stateSound", &playerScript::stateSound)
      .op("SetCurSkinModel", &playerScript::SetCurSkinModel)
      .op("CrawlEnter", &playerScript::CrawlEnter)
      .op("CrawlExit", &playerScript::CrawlExit)
      .op("SlowDown", &playerScript::SlowDown)
      .op("SpeedUp", &playerScript::SpeedUp)
      .op("eventanimTest", &playerScript::eventanimTest)
      .op("RespawnDistance", &playerScript::RespawnDistance)
      .op("respawn", &playerScript::respawn);
}

namespace {
constexpr float kKnockBack = 15;  // impulse of a treadmill knock-back
constexpr double kTreadmillWait = 2.3;
// Taken off the course percent: a fall at 0.50 puts the runner back at 0.46.
constexpr double kTreadmillSetBack = 0.04;

const sd::Vector3 kWorldBack(0, 0, -1);
}  // namespace

// One snapshot per frame, so that all stages of FrameStep judge the same finger state.
playerScript::Finger playerScript::Finger::Read() {
  return {sd::Input::GetMouseButtonDown(0), sd::Input::GetMouseButton(0), sd::Input::GetMouseButtonUp(0)};
}

// ---- setup --------------------------------------------------------------------------------------

void playerScript::Awake() {
  Instacne = this;
  TakeParts();  // the runner stands until the finger moves it
  if (posSkinControl) {
    skinTrans = posSkinControl->posSkin;
    skinComboTrans = posSkinControl->posSkinBonus;
  }

  donDestroy = DontDestroy::Instance;
  const sd::GameObject* animated = runner_parts::Model(gameObject());
  sd::Transform* mesh = animated ? animated->transform().GetChild(1) : nullptr;
  model = mesh ? mesh->gameObject().GetComponent<sd::SkinnedMeshRenderer>() : nullptr;
  // Reported but not fatal: the setters skip a missing part, so the runner loads and simply lacks
  // that behaviour.
  if (!follower || !animator || !rb)
    Log::Error("playerScript on '{}': the runner lacks{}{}{}", gameObject().path(),
               follower ? "" : " a spline follower", animator ? "" : " an animator (child 0 of child 0)",
               rb ? "" : " a rigid body");

  // Needs the anchors, the mesh and donDestroy from the lines above; without them there is nothing
  // to dress.
  SetCurSkinModel();
  gameManager = gamemanager::Instance;
}

void playerScript::SetCurSkinModel() {
  for (sd::Transform* anchor : {skinTrans.get(), skinComboTrans.get()}) {
    if (!anchor) continue;
    // Counts down because recycling may take a child off the anchor, which would shift the ones
    // after it and make a rising index skip some.
    for (int i = anchor->childCount() - 1; i >= 0; --i)
      PoolManager::Recycle(&anchor->GetChild(i)->gameObject());
  }
  DontDestroy* root = donDestroy.get();
  if (!root) return;
  // A copy: dressing may not change the list, but nothing here depends on that.
  const std::vector<SkinInfo> worn = root->skinCurrent;
  for (const SkinInfo& item : worn)
    root->setSkinForMode(item, model.get(), skinTrans.get(), skinComboTrans.get(), nullptr);
}

// ---- every frame --------------------------------------------------------------------------------

void playerScript::Update() { FrameStep(Finger::Read()); }

void playerScript::FrameStep(const Finger& finger) {
  // While the game is paused, a touch must not change poses or start the runner.
  if (sd::Time::timeScale() == 0) return;

  if (swim) {
    PlayerSound(SoundPlayerState::none, false);
    if (finger.pressed)
      SetAnim("stay", false);
    else if (finger.lifted)
      SetAnim("stay", true);
  }
  if (crouch) {
    PlayerSound(SoundPlayerState::none, false);
    // Tests held rather than pressed, so a finger that was already down on entering the zone
    // counts too.
    if (finger.held)
      SetAnim("crouch", false);
    else if (finger.lifted)
      SetAnim("crouch", true);
  }
  if (crawl) {
    PlayerSound(SoundPlayerState::none, false);
    if (finger.held)
      EnableAnim(true);
    else if (finger.lifted)
      EnableAnim(false);  // the crawling pose freezes
  }
  if (ladder) {
    PlayerSound(SoundPlayerState::none, false);
    if (finger.pressed) {
      EnableAnim(true);
      SetSmoke(false);
    } else if (finger.lifted) {
      EnableAnim(false);
    }
  } else {
    // Repeated in each frame off the ladder, which also ends the climbing pose after LadderExit,
    // since that does not clear it.
    SetAnim("ladder", false);
  }

  gamemanager* gm = Manager();
  // Set by the loss check further down, so this runs one frame after the follower was stopped: it
  // locks the race manager and the runner and sets the losing pose.
  if (endgame) {
    PlayerSound(SoundPlayerState::none, false);
    if (gm) gm->dontmove = true;
    dontMove = true;
    SetAnim("loose", true);
    endgame = false;
    runner_parts::BackToRoundOne();
    if (gm && gm->aS) gm->aS->setEnabled(true);
  }
  // The poses above work without a race manager, but the runner does not start moving without one.
  if (!gm) return;

  if (RaceLost(*gm)) {
    // ShowLoss changes the race state, and that is what keeps the loss from being shown again:
    // endgame has already been cleared above by the time this is tested.
    if (!endgame && gm->stateGame != GameState::loss) runner_parts::ShowLoss(*gm);
    runner_parts::HideHud();
    endgame = true;
    SetFollow(false);
    SetSmoke(false);
    PlayerSound(SoundPlayerState::none, false);
    return;
  }
  if (!gm->gameStart) return;  // the countdown is running

  if (gm->dontmove) {
    SetSmoke(false);
    if (AudioManager* sound = AudioManager::Instance.get()) sound->StopPlayerSound();
    SetAnim("run", false);
    SetFollow(false);
    return;
  }

  // Has to stand before the dontMove return: SlowDown sets dontMove for the whole treadmill, so a
  // lifted finger would go unnoticed below.
  if (pushBack && finger.lifted) {  // let go on a treadmill
    SetAnim("die", true);
    if (rb) rb->AddForce(kWorldBack * kKnockBack, sd::ForceMode::Impulse);
    Log::Info("Died!!");
    // One knock-back per treadmill; SlowDown arms it again.
    pushBack = false;
    RespawnDistance();
    PlayerSound(SoundPlayerState::none, false);
  }
  if (dontMove) return;

  // A frame with no finger at all changes nothing, so the runner keeps standing as the lift left
  // it.
  if (finger.lifted) {
    SetSmoke(false);
    SetFollow(false);
    SetAnim("run", false);
    PlayerSound(SoundPlayerState::none, false);
  } else if (finger.held) {
    if (!crawl && !ladder && !swim) SetSmoke(true);
    SetFollow(true);
    // Asked before "run" is set, so the running sound starts on the change and is not restarted in
    // each held frame.
    if (!GetAnim("run")) PlayerSound(SoundPlayerState::run, true);
    SetAnim("run", true);
  }
}

// With six participants there are five places, so the race is lost at winPos 5. A player who took
// one of them is left out first, and without a participants object nothing counts as lost.
bool playerScript::RaceLost(const gamemanager& gm) const {
  if (!gm.Particpants) return false;
  const playerForce* finale = finale_.Get(gameObject());
  if (finale && finale->isWin) return false;
  return gm.winPos >= gm.Particpants->childCount() - 1;
}

// ---- course events ------------------------------------------------------------------------------

void playerScript::CrawlEnter() { SetCrawl(true); }

void playerScript::CrawlExit() { SetCrawl(false); }

void playerScript::LadderExit() {
  ladder = false;
  Log::Info("ladderExecute");
  SetSpeed(speeds.normal);
  SetApplyRotation(true);
  SetAnim("up", true);
}

void playerScript::SlowDown() {
  SetTreadmillPace(true);
  pushBack = true;
  // Blocks the finger handling but not the follower, which goes on as it was at the slow speed.
  dontMove = true;
}

void playerScript::SpeedUp() {
  SetTreadmillPace(false);
  pushBack = false;
  dontMove = false;
}

void playerScript::eventanimTest() { Log::Info("event"); }

// ---- hazards ------------------------------------------------------------------------------------

void playerScript::OnTriggerEnter(sd::Collider& other) {
  gamemanager* gm = Manager();
  if (gm && gm->dontmove) return;  // the race is lost
  const sd::GameObject& volume = other.gameObject();

  if (volume.CompareTag("enemy") && !hit) {
    PlayerSound(SoundPlayerState::hurt, false);
    sd::Handheld::Vibrate();
    if (HitFeedback* feedback = GetComponent<HitFeedback>()) feedback->Play();
    if (ladder) Log::Info("ladderGotHit");
    // TakeHit ends the crawl without touching the speed, so the slow tunnel pace would stay on
    // after the respawn.
    if (crawl) SetSpeed(speeds.normal);  // out of the tunnel at full pace
    if (crouch) {
      // Cleared before TakeHit, so GetUp later treats the runner as upright unless it is in a
      // crouch zone again by then.
      crouch = false;
      SetAnim("crouch", false);
      SetAnim("restart", true);
      SetAnim("up", false);
    }
    // Fills in respawnCount and countname, which the log line after it prints.
    TakeHit(volume.name, gm);
    Log::Info("===> respawnCount = {}    {}", respawnCount, countname);
  }
  EnterWaterVolume(volume, changeOffset);
}

// The two poses are ended in different places: GetOutOfWater clears "die" and the other branches
// of GetUp clear "push".
void playerScript::FallPose() { SetAnim(swim ? "die" : "push", true); }

void playerScript::LaserMethod(sd::GameObject* other) {
  dontMove = true;
  SetAnim("push", true);
  SetAnim("ladder", false);
  // Ends the climb here because this path goes straight to SendBack and skips the ladder branch of
  // TakeHit.
  ladder = false;
  SendBack(other ? other->name : std::string(), Manager());
}

void playerScript::NoRespawnPoint(const std::string& volumeName, const gamemanager* gm) const {
  Log::Error("playerScript: hazard '{}' names no respawn point (the race manager has {})", volumeName,
             gm ? gm->respawnPos.size() : 0);
}

// ---- respawn routines ---------------------------------------------------------------------------

void playerScript::GetUp() {
  if (canvasmanager* hud = canvasmanager::Instance.get(); hud && hud->aS) hud->aS->setEnabled(false);
  if (swim) {
    GetOutOfWater();
  } else if (crouch) {
    StandUpInCrouchZone();
  } else {
    // A finger lifted on a ladder or in a tunnel freezes the animator, and LaserMethod does not
    // start it again.
    EnableAnim(true);
    SetAnim("run", false);
    SetAnim("push", false);
    SetAnim("ladderdie", false);
  }
}

void playerScript::Respawned() { Log::Info("{}", RespawnNumber(countname)); }

void playerScript::RespawnDistance() { StartCoroutine(RespawnDistanceRoutine()); }

// The way back after a treadmill fall: it returns the runner a little behind the fall and uses no
// numbered respawn point. The stopped follower keeps its percent through the wait, and that
// percent is the base for the set-back.
sd::Routine playerScript::RespawnDistanceRoutine() {
  SetFollow(false);
  co_await sd::WaitForSeconds(kTreadmillWait);
  dontMove = false;
  // Removes what is left of the knock-back impulse, so the runner does not drift off its new
  // place.
  if (rb) rb->setVelocity(sd::Vector3(0));
  // SpeedUp is not reached after a fall, so the pace and the follow speed are restored here.
  SetTreadmillPace(false);
  SetAnim("die", false);
  SetAnim("run", false);
  // The percent stood still while the follower was off: this is where the finger let go.
  PlaceOnCourse((follower ? follower->clampedPercent() : 0) - kTreadmillSetBack);
}

// ---- small helpers ------------------------------------------------------------------------------

gamemanager* playerScript::Manager() {
  // Looks again on each call until an instance turns up, since the one stored in Awake may have
  // been empty. The flag limits the error to one line, as this runs in each frame.
  if (!gameManager) gameManager = gamemanager::Instance;
  if (!gameManager && !warnedNoManager_) {
    Log::Error("playerScript: the level has no race manager; the runner stays where it is");
    warnedNoManager_ = true;
  }
  return gameManager.get();
}

void playerScript::PlayerSound(SoundPlayerState state, bool loop) {
  // A level without an audio manager simply stays silent.
  if (AudioManager* sound = AudioManager::Instance.get()) sound->SetSoundPlayer(state, loop);
}
