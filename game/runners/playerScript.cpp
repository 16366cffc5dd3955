#include "game/runners/playerScript.h"

#include <charconv>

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
#include "game/runners/playerForce.h"
#include "game/services/AudioManager.h"
#include "game/services/PoolManager.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(playerScript, sd::Behaviour)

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
      .field("orgOffset", &playerScript::orgOffset)
      .field("changeOffset", &playerScript::changeOffset)
      .field("skinTrans", &playerScript::skinTrans)
      .field("skinComboTrans", &playerScript::skinComboTrans)
      .field("stateSound", &playerScript::stateSound)
      .op("SetCurSkinModel", &playerScript::SetCurSkinModel)
      .op("CrawlEnter", &playerScript::CrawlEnter)
      .op("CrawlExit", &playerScript::CrawlExit)
      .op("LadderStart", &playerScript::LadderStart)
      .op("LadderExit", &playerScript::LadderExit)
      .op("SlowDown", &playerScript::SlowDown)
      .op("SpeedUp", &playerScript::SpeedUp)
      .op("CrouchStartMethod", &playerScript::CrouchStartMethod)
      .op("CrouchEndMethod", &playerScript::CrouchEndMethod)
      .op("JumpMethod", &playerScript::JumpMethod)
      .op("JumpExitMethod", &playerScript::JumpExitMethod)
      .op("JumpStartAnim", &playerScript::JumpStartAnim)
      .op("JumpEndAnim", &playerScript::JumpEndAnim)
      .op("eventanimTest", &playerScript::eventanimTest)
      .op("RespawnDistance", &playerScript::RespawnDistance)
      .op("respawn", &playerScript::respawn)
      .op("LaserMethod", &playerScript::LaserMethod);
}

namespace {
constexpr float kNormalSpeed = 10;
constexpr float kJumpSpeed = 5.5f;
constexpr float kSwimSpeed = 5;
constexpr float kSlowSpeed = 4;  // crawl tunnels and treadmills
constexpr float kKnock = 15;     // impulse of a take-off and of a treadmill knock-back
constexpr double kRespawnWait = 2;
constexpr double kTreadmillWait = 2.3;
constexpr double kTreadmillSetBack = 0.04;

const sd::Vector3 kWorldUp(0, 1, 0);
const sd::Vector3 kWorldBack(0, 0, -1);
}  // namespace

playerScript::Finger playerScript::Finger::Read() {
  return {sd::Input::GetMouseButtonDown(0), sd::Input::GetMouseButton(0), sd::Input::GetMouseButtonUp(0)};
}

// ---- setup --------------------------------------------------------------------------------------

void playerScript::Awake() {
  Instacne = this;
  rb = GetComponent<sd::Rigidbody>();
  splineFollower = GetComponent<sd::SplineFollower>();
  SetFollow(false);  // the runner stands until the finger moves it

  sd::Transform* body = transform().GetChild(0);
  sd::Transform* animated = body ? body->GetChild(0) : nullptr;
  playerAnim = animated ? animated->gameObject().GetComponent<sd::Animator>() : nullptr;
  sd::Transform* dust = transform().GetChild(1);
  smokeEffect = dust ? &dust->gameObject() : nullptr;
  SetSmoke(false);

  posSkinControl = body ? body->gameObject().GetComponent<PosSkin>() : nullptr;
  if (posSkinControl) {
    skinTrans = posSkinControl->posSkin;
    skinComboTrans = posSkinControl->posSkinBonus;
  }

  donDestroy = DontDestroy::Instance;
  sd::Transform* mesh = animated ? animated->GetChild(1) : nullptr;
  model = mesh ? mesh->gameObject().GetComponent<sd::SkinnedMeshRenderer>() : nullptr;
  if (!splineFollower || !playerAnim || !rb)
    Log::Error("playerScript on '{}': the runner lacks{}{}{}", gameObject().path(),
               splineFollower ? "" : " a spline follower",
               playerAnim ? "" : " an animator (child 0 of child 0)", rb ? "" : " a rigid body");

  SetCurSkinModel();
  gameManager = gamemanager::Instance;
}

void playerScript::Start() {
  // The race manager may wake after the runner within one scene load; by the first frame it is there.
  if (!gameManager) gameManager = gamemanager::Instance;
}

void playerScript::SetCurSkinModel() {
  for (sd::Transform* anchor : {skinTrans.get(), skinComboTrans.get()}) {
    if (!anchor) continue;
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

sd::Vector3 playerScript::GetPosCrow() const {
  if (posSkinControl && posSkinControl->posCrow) return posSkinControl->posCrow->position();
  return transform().position();
}

// ---- every frame --------------------------------------------------------------------------------

void playerScript::Update() { FrameStep(Finger::Read()); }

void playerScript::FrameStep(const Finger& finger) {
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
    SetAnim("ladder", false);
  }

  gamemanager* gm = Manager();
  if (endgame) {
    PlayerSound(SoundPlayerState::none, false);
    if (gm) gm->dontmove = true;
    dontMove = true;
    SetAnim("loose", true);
    endgame = false;
    gamemanager::levelRepeat = false;
    gamemanager::killedno = 0;
    if (gm && gm->aS) gm->aS->setEnabled(true);
  }
  if (!gm) return;

  if (RaceLost(*gm)) {
    canvasmanager* hud = canvasmanager::Instance.get();
    if (!endgame && gm->stateGame != GameState::loss) {
      if (hud) hud->LossUI();
      gm->stateGame = GameState::loss;
    }
    if (hud && hud->uIPanel) hud->uIPanel->SetActive(false);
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

  if (pushBack && finger.lifted) {  // let go on a treadmill
    SetAnim("die", true);
    if (rb) rb->AddForce(kWorldBack * kKnock, sd::ForceMode::Impulse);
    Log::Info("Died!!");
    pushBack = false;
    RespawnDistance();
    PlayerSound(SoundPlayerState::none, false);
  }
  if (dontMove) return;

  if (finger.lifted) {
    SetSmoke(false);
    SetFollow(false);
    SetAnim("run", false);
    PlayerSound(SoundPlayerState::none, false);
  } else if (finger.held) {
    if (!crawl && !ladder && !swim) SetSmoke(true);
    SetFollow(true);
    if (!GetAnim("run")) PlayerSound(SoundPlayerState::run, true);
    SetAnim("run", true);
  }
}

bool playerScript::RaceLost(const gamemanager& gm) const {
  if (!gm.Particpants) return false;
  const playerForce* finale = finale_.Get(gameObject());
  if (finale && finale->isWin) return false;
  return gm.winPos >= gm.Particpants->childCount() - 1;
}

// ---- course events ------------------------------------------------------------------------------

void playerScript::CrawlEnter() {
  crawl = true;
  SetAnim("crawl", true);
  SetSpeed(kSlowSpeed);
}

void playerScript::CrawlExit() {
  crawl = false;
  SetAnim("crawl", false);
  SetSpeed(kNormalSpeed);
}

void playerScript::LadderStart() {
  ladder = true;
  if (splineFollower) splineFollower->motion().applyRotationY = false;
  SetAnim("ladder", true);
}

void playerScript::LadderExit() {
  ladder = false;
  Log::Info("ladderExecute");
  SetSpeed(kNormalSpeed);
  if (splineFollower) splineFollower->motion().applyRotationY = true;
  SetAnim("up", true);
}

void playerScript::SlowDown() {
  SetSpeed(kSlowSpeed);
  pushBack = true;
  if (playerAnim) playerAnim->speed = 1.5f;
  dontMove = true;
}

void playerScript::SpeedUp() {
  if (playerAnim) playerAnim->speed = 1;
  pushBack = false;
  SetSpeed(kNormalSpeed);
  dontMove = false;
}

void playerScript::CrouchStartMethod() {
  SetAnim("restart", false);
  crouch = true;
}

void playerScript::CrouchEndMethod() {
  SetAnim("restart", true);
  crouch = false;
}

void playerScript::JumpMethod() {
  // A runner carried by its follower is kinematic, so the impulse only tells once the body is dynamic.
  if (rb) rb->AddForce(kWorldUp * kKnock, sd::ForceMode::Impulse);
  SetSpeed(kJumpSpeed);
  SetFollow(true);
  jump = true;
  dontMove = true;
}

void playerScript::JumpExitMethod() {
  SetSpeed(kNormalSpeed);
  SetFollow(false);
  jump = false;
  dontMove = false;
}

void playerScript::JumpStartAnim() {
  SetAnim("jump", true);
  SetSmoke(false);
}

void playerScript::JumpEndAnim() {
  SetAnim("jump", false);
  SetAnim("run", false);
}

void playerScript::eventanimTest() { Log::Info("event"); }

// ---- hazards ------------------------------------------------------------------------------------

void playerScript::OnTriggerEnter(sd::Collider& other) {
  gamemanager* gm = Manager();
  if (gm && gm->dontmove) return;  // the race is lost
  const sd::GameObject& volume = other.gameObject();

  if (volume.tag == "enemy" && !hit) {
    PlayerSound(SoundPlayerState::hurt, false);
    sd::Handheld::Vibrate();
    SetSmoke(false);
    if (ladder) {
      EnableAnim(true);
      Log::Info("ladderGotHit");
      SetAnim("ladder", false);
      SetAnim("ladderdie", true);
      SetSpeed(kNormalSpeed);
      if (splineFollower) splineFollower->motion().applyRotationY = true;
      ladder = false;
    }
    if (crawl) {
      crawl = false;
      EnableAnim(true);
      SetAnim("crawl", false);
      SetAnim("push", true);
      SetSpeed(kNormalSpeed);
    }
    if (crouch) {
      crouch = false;
      SetAnim("crouch", false);
      SetAnim("restart", true);
      SetAnim("up", false);
    }
    hit = true;
    if (jump) {
      // The pose ends; the flag stays until the landing marker.
      SetAnim("push", true);
      SetAnim("jump", false);
      SetSpeed(kNormalSpeed);
    } else if (swim) {
      SetAnim("die", true);
    } else {
      SetAnim("push", true);
    }
    dontMove = true;
    TakeRespawnPoint(volume.name);
    Log::Info("===> respawnCount = {}    {}", respawnCount, countname);
    SetFollow(false);
    respawn();
  }
  if (volume.tag == "swim") {
    Log::Info("[Player] Swim");
    swim = true;
    SetAnim("swim", true);
    SetSpeed(kSwimSpeed);
    SetHeight(changeOffset);
  }
  if (volume.tag == "run") {
    swim = false;
    SetAnim("swim", false);
    SetSpeed(kNormalSpeed);
    SetHeight(orgOffset);
  }
}

void playerScript::LaserMethod(sd::GameObject* other) {
  dontMove = true;
  SetSmoke(false);
  hit = true;
  SetAnim("push", true);
  SetAnim("ladder", false);
  TakeRespawnPoint(other ? other->name : std::string());
  SetFollow(false);
  respawn();
  ladder = false;
}

void playerScript::TakeRespawnPoint(const std::string& volumeName) {
  countname = volumeName;
  const int number = RespawnIndex();
  const gamemanager* gm = Manager();
  if (gm && number >= 1 && static_cast<size_t>(number) <= gm->respawnPos.size()) {
    respawnCount = gm->respawnPos[static_cast<size_t>(number) - 1];
    return;
  }
  // A scene-data fault: the runner gets up where it was knocked down.
  respawnCount = splineFollower ? splineFollower->clampedPercent() : 0;
  Log::Error("playerScript: hazard '{}' names no respawn point (the race manager has {})", volumeName,
             gm ? gm->respawnPos.size() : 0);
}

int playerScript::RespawnIndex() const {
  int number = 0;
  const char* first = countname.data();
  const char* last = first + countname.size();
  const auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last ? number : 0;
}

// ---- respawn routines ---------------------------------------------------------------------------

void playerScript::respawn() { StartCoroutine(RespawnRoutine()); }

void playerScript::RespawnDistance() { StartCoroutine(RespawnDistanceRoutine()); }

sd::Routine playerScript::RespawnRoutine() {
  co_await sd::WaitForSeconds(kRespawnWait);
  if (canvasmanager* hud = canvasmanager::Instance.get(); hud && hud->aS) hud->aS->setEnabled(false);
  if (swim) {
    SetHeight(orgOffset);
    SetSpeed(kNormalSpeed);
    SetAnim("die", false);
    SetAnim("run", false);
    SetAnim("swim", false);
    swim = false;
  } else if (crouch) {
    SetAnim("restart", true);
    SetAnim("run", false);
    SetAnim("push", false);
    crouch = false;
  } else {
    EnableAnim(true);
    SetAnim("run", false);
    SetAnim("push", false);
    SetAnim("ladderdie", false);
  }
  PlaceOnCourse(respawnCount);
  Log::Info("{}", RespawnIndex());
  hit = false;
  dontMove = false;
}

sd::Routine playerScript::RespawnDistanceRoutine() {
  SetFollow(false);
  co_await sd::WaitForSeconds(kTreadmillWait);
  dontMove = false;
  if (rb) rb->setVelocity(sd::Vector3(0));
  SetSpeed(kNormalSpeed);
  if (playerAnim) playerAnim->speed = 1;
  SetAnim("die", false);
  SetAnim("run", false);
  // The percent stood still while the follower was off: this is where the finger let go.
  PlaceOnCourse((splineFollower ? splineFollower->clampedPercent() : 0) - kTreadmillSetBack);
}

void playerScript::PlaceOnCourse(double percent) {
  if (!splineFollower) return;
  transform().setPosition(splineFollower->Evaluate(percent));
  splineFollower->SetPercent(percent);  // jumps: no position trigger fires on the way
}

// ---- small helpers ------------------------------------------------------------------------------

gamemanager* playerScript::Manager() {
  if (!gameManager) gameManager = gamemanager::Instance;
  if (!gameManager && !warnedNoManager_) {
    Log::Error("playerScript: the level has no race manager; the runner stays where it is");
    warnedNoManager_ = true;
  }
  return gameManager.get();
}

void playerScript::SetAnim(const char* param, bool on) {
  if (playerAnim) playerAnim->SetBool(param, on);
}

bool playerScript::GetAnim(const char* param) const { return playerAnim && playerAnim->GetBool(param); }

void playerScript::EnableAnim(bool on) {
  if (playerAnim) playerAnim->setEnabled(on);
}

void playerScript::SetSmoke(bool on) {
  if (smokeEffect) smokeEffect->SetActive(on);
}

void playerScript::SetFollow(bool on) {
  if (splineFollower) splineFollower->SetFollow(on);
}

void playerScript::SetSpeed(float speed) {
  if (splineFollower) splineFollower->followSpeed = speed;
}

void playerScript::SetHeight(float y) {
  if (splineFollower) splineFollower->motion().offset.y = y;
}

void playerScript::PlayerSound(SoundPlayerState state, bool loop) {
  if (AudioManager* sound = AudioManager::Instance.get()) sound->SetSoundPlayer(state, loop);
}
