#include "game/runners/enemyscript.h"

#include <algorithm>
#include <charconv>

#include "engine/anim/Animator.h"
#include "engine/device/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/DontDestroy.h"
#include "game/menus/PosSkin.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(enemyscript, sd::Behaviour)

void enemyscript::Register(sd::TypeBuilder<enemyscript>& t) {
  t.field("rayPos", &enemyscript::rayPos)
      .field("loose", &enemyscript::loose)
      .field("orgOffset", &enemyscript::orgOffset)
      .field("startOffset", &enemyscript::startOffset)
      .op("SetCrouchTime", &enemyscript::SetCrouchTime)
      .op("LadderStart", &enemyscript::LadderStart)
      .op("LadderExit", &enemyscript::LadderExit)
      .op("animSpeed", &enemyscript::animSpeed)
      .op("animSlow", &enemyscript::animSlow)
      .op("CrouchStartMethod", &enemyscript::CrouchStartMethod)
      .op("CrouchEndMethod", &enemyscript::CrouchEndMethod)
      .op("CrawlMethodStart", &enemyscript::CrawlMethodStart)
      .op("CrawlMethodEnd", &enemyscript::CrawlMethodEnd)
      .op("JumpMethod", &enemyscript::JumpMethod)
      .op("JumpExitMethod", &enemyscript::JumpExitMethod)
      .op("JumpStartAnim", &enemyscript::JumpStartAnim)
      .op("JumpEndAnim", &enemyscript::JumpEndAnim)
      .op("RandomStop", &enemyscript::RandomStop)
      .op("LaserMethod", &enemyscript::LaserMethod);
}

namespace {

// Look-ahead ray lengths and, in a crouch zone, how far behind the eyes the ray starts.
constexpr float kRayLength = 3;
constexpr float kCrouchRayLength = 6, kCrouchLongRayLength = 10;
constexpr float kCrouchRayBack = 1.2f, kCrouchLongRayBack = 3.5f;

}  // namespace

void enemyscript::Awake() {
  crouchLongTime = false;

  // A display name from the level's pool; each runner takes its entry out of the pool.
  const int drawn = sd::Random::Range(0, 9);
  // Creation hooks run in scene order, so the manager may not have published itself yet.
  gamemanager* gm =
      gamemanager::Instance ? gamemanager::Instance.get() : sd::World::Get().FindObjectOfType<gamemanager>();
  if (gm) {
    std::vector<std::string>& names = gm->randomNames;
    if (drawn < static_cast<int>(names.size())) {
      const std::string name = names[static_cast<size_t>(drawn)];
      gameObject().name = name;
      names.erase(std::find(names.begin(), names.end(), name));
    } else {
      Log::Warning(
          "enemyscript on '{}': randomNames holds {} names, entry {} drawn; the runner keeps its name",
          gameObject().path(), names.size(), drawn);
    }
  }

  aiAnim = runner_parts::Animator(gameObject());
  sF = GetComponent<sd::SplineFollower>();
  Follow(false);
  smokeEffect = runner_parts::Dust(gameObject());
  SetSmoke(false);
  rb = GetComponent<sd::Rigidbody>();
  sd::GameObject* body = runner_parts::Body(gameObject());
  posSkinControl = body ? body->GetComponent<PosSkin>() : nullptr;
}

void enemyscript::Update() {
  gamemanager* gm = gamemanager::Instance.get();
  if (dontMove) {
    // The follower carries the runner through a jump; otherwise it stands.
    if (!jump) Follow(false);
    return;
  }
  if (over) return;
  const bool placesTaken = gm && gm->winPos >= static_cast<int>(gm->playerList.size()) - 1;
  if (placesTaken || loose) {
    Retire();
    return;
  }
  if (!gm || !gm->gameStart || wait) return;
  LookAhead();
}

void enemyscript::Retire() {
  over = true;
  Follow(false);
  SetSmoke(false);
  SetAnim("loose", true);
  gamemanager::destroyObject = transform().GetSiblingIndex();
  Log::Info("{}", gamemanager::destroyObject);
}

void enemyscript::LookAhead() {
  sd::Vector3 origin = rayPos ? rayPos->position() : transform().position();
  float length = kRayLength;
  int mask = sd::Physics::DefaultRaycastLayers;
  if (crouch) {
    // The crouch zone's hazards pass over the runner: look from behind it, and further.
    origin -= sd::math::forward() * (crouchLongTime ? kCrouchLongRayBack : kCrouchRayBack);
    length = crouchLongTime ? kCrouchLongRayLength : kCrouchRayLength;
    mask = DontDestroy::Instance ? DontDestroy::Instance->maskEnemy : sd::Physics::DefaultRaycastLayers;
  }
  sd::RaycastHit seen;
  checkEnemy = sd::Physics::Raycast(origin, transform().forward(), seen, length, mask);

  if (checkEnemy) {
    // Only a hazard stops the runner; anything else leaves it doing what it did.
    if (!seen.gameObject || !seen.gameObject->CompareTag("enemy")) return;
    if (crouch) SetAnim("crouch", true);
    if (swim)
      SetAnim("stay", true);
    else if (ladder || crawl)
      SetAnimEnabled(false);
    else
      SetAnim("run", false);
    SetSmoke(false);
    Follow(false);
    return;
  }

  if (crouch) SetAnim("crouch", false);
  if (swim) {
    SetAnim("stay", false);
  } else if (ladder || crawl) {
    SetAnimEnabled(true);
  } else {
    SetAnim("up", false);
    SetAnim("run", true);
  }
  Follow(true);
  if (!crawl && !ladder) SetSmoke(true);
}

void enemyscript::OnTriggerEnter(sd::Collider& other) {
  if (other.CompareTag("enemy") && !hit) {
    wait = true;
    dontMove = true;
    SetAnim("run", false);
    SetSmoke(false);
    hit = true;
    if (ladder) {
      SetAnimEnabled(true);
      SetAnim("ladder", false);
      SetAnim("ladderdie", true);
      SetSpeed(10);
      SetApplyRotation(true);
      ladder = false;
    }
    if (crawl) {
      crawl = false;
      SetAnimEnabled(true);
      SetAnim("crawl", false);
      SetAnim("push", true);
    }
    if (jump) {
      SetAnim("push", true);
      SetAnim("jump", false);
      SetSpeed(9.9f);
    } else if (swim) {
      SetAnim("die", true);
    } else if (crouch) {
      SetAnim("restart", true);
      SetAnim("run", false);
      SetAnim("push", true);
      crouch = false;
    } else {
      SetAnim("die", true);
    }
    countname = other.gameObject().name;
    respawnCount = RespawnPoint(countname);
    Follow(false);
    StartCoroutine(Respawn());
  }
  if (other.CompareTag("swim")) {
    Log::Info("[Player] Swim");
    swim = true;
    SetAnim("swim", true);
    SetSpeed(5);
    SetHeight(startOffset);
  }
  if (other.CompareTag("run")) {
    swim = false;
    SetAnim("swim", false);
    SetSpeed(10);
    SetHeight(orgOffset);
  }
}

double enemyscript::RespawnPoint(const std::string& name) const {
  const gamemanager* gm = gamemanager::Instance.get();
  int number = 0;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(name.data(), end, number);
  const bool valid = gm && ec == std::errc() && ptr == end && number >= 1 &&
                     number <= static_cast<int>(gm->respawnPos.size());
  if (valid) return gm->respawnPos[static_cast<size_t>(number - 1)];
  // Not a respawn point of this level: the runner gets up where it fell.
  Log::Warning("enemyscript on '{}': hazard '{}' names no respawn point", gameObject().path(), name);
  return sF ? sF->clampedPercent() : 0;
}

sd::Routine enemyscript::Respawn() {
  co_await sd::WaitForSeconds(2);
  if (swim) {
    SetHeight(orgOffset);
    SetSpeed(10);
    SetAnim("die", false);
    SetAnim("run", false);
    SetAnim("swim", false);
    swim = false;
    Follow(true);
  } else if (crouch) {
    crouch = false;
    SetAnim("restart", true);
    SetAnim("run", false);
    SetAnim("push", false);
  } else {
    SetAnim("ladderdie", false);
    SetAnim("run", false);
    SetAnim("push", false);
    SetAnim("die", false);
  }
  if (sF) {
    transform().setPosition(sF->Evaluate(respawnCount));
    sF->SetPercent(respawnCount);
  }
  dontMove = false;
  hit = false;
  wait = false;
}

void enemyscript::LaserMethod(sd::GameObject* other) {
  SetSmoke(false);
  hit = true;
  SetAnim("die", true);
  countname = other ? other->name : std::string();
  respawnCount = RespawnPoint(countname);
  Follow(false);
  StartCoroutine(Respawn());
}

void enemyscript::RandomStop() { StartCoroutine(StopMoving()); }

sd::Routine enemyscript::StopMoving() {
  Follow(false);
  wait = true;
  SetAnim("run", false);
  SetSmoke(false);
  co_await sd::WaitForSeconds(sd::Random::Range(1.0f, 2.5f));
  Follow(true);
  SetAnim("run", true);
  SetSmoke(true);
  wait = false;
}

sd::Vector3 enemyscript::GetPosCrow() const {
  if (posSkinControl && posSkinControl->posCrow) return posSkinControl->posCrow->position();
  return transform().position();
}

void enemyscript::SetCrouchTime(bool longRay) { crouchLongTime = longRay; }

void enemyscript::LadderStart() {
  ladder = true;
  SetApplyRotation(false);
  SetAnim("ladder", true);
}

void enemyscript::LadderExit() {
  SetAnimEnabled(true);
  ladder = false;
  SetAnim("up", true);
  SetAnim("ladderdie", false);
  SetAnim("ladder", false);
  SetSpeed(10);
  SetApplyRotation(true);
}

void enemyscript::animSpeed() {
  if (aiAnim) aiAnim->speed = 1.5f;
  SetSpeed(4);
}

void enemyscript::animSlow() {
  if (aiAnim) aiAnim->speed = 1;
  SetSpeed(9.9f);
}

void enemyscript::CrouchStartMethod() {
  SetAnim("restart", false);
  crouch = true;
}

void enemyscript::CrouchEndMethod() {
  SetAnim("restart", true);
  crouch = false;
}

void enemyscript::CrawlMethodStart() {
  SetAnim("crawl", true);
  SetSmoke(false);
  crawl = true;
  SetSpeed(4);
}

void enemyscript::CrawlMethodEnd() {
  SetAnim("crawl", false);
  SetSmoke(false);
  crawl = false;
  SetSpeed(10);
}

void enemyscript::JumpMethod() {
  if (rb) rb->AddForce(sd::math::up() * 15.0f, sd::ForceMode::Impulse);
  SetSpeed(7.2f);
  Follow(true);
  dontMove = true;
  jump = true;
}

void enemyscript::JumpExitMethod() {
  SetSpeed(9.9f);
  Follow(false);
  dontMove = false;
  jump = false;
}

void enemyscript::JumpStartAnim() {
  SetAnim("jump", true);
  SetSmoke(false);
}

void enemyscript::JumpEndAnim() {
  SetAnim("jump", false);
  SetAnim("run", false);
}

void enemyscript::SetAnim(const char* param, bool on) {
  if (aiAnim) aiAnim->SetBool(param, on);
}

void enemyscript::SetAnimEnabled(bool on) {
  if (aiAnim) aiAnim->setEnabled(on);
}

void enemyscript::SetSmoke(bool on) {
  if (smokeEffect) smokeEffect->SetActive(on);
}

void enemyscript::Follow(bool on) {
  if (sF) sF->SetFollow(on);
}

void enemyscript::SetSpeed(float speed) {
  if (sF) sF->followSpeed = speed;
}

void enemyscript::SetHeight(float y) {
  if (sF) sF->motion().offset = sd::Vector2(sF->motion().offset.x, y);
}

void enemyscript::SetApplyRotation(bool on) {
  if (sF) sF->motion().applyRotationY = on;
}
