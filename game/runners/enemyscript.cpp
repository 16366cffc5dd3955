/*
 * Runs a computer-controlled runner by casting a ray ahead in each free frame and switching its
 * follower and pose on or off by what the ray meets. Awake also gives the runner its display name
 * and remembers it for the second round. Three flags gate the frame step: dontMove for a jump or a
 * knock-down, wait for a pause or a hit, and over once the runner has retired. A hazard trigger
 * sets wait and hands over to the shared knock-down, whose last steps call Respawned and so let
 * the ray work again.
 */
#include "game/runners/enemyscript.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/device/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/DontDestroy.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(enemyscript, RunnerBody)

void enemyscript::Register(sd::TypeBuilder<enemyscript>& t) {
  t.field("rayPos", &enemyscript::rayPos)
      .field("loose", &enemyscript::loose)
      .field("startOffset", &enemyscript::startOffset)
      .op("SetCrouchTime", &enemyscript::SetCrouchTime)
      .op("animSpeed", &enemyscript::animSpeed)
      .op("animSlow", &enemyscript::animSlow)
      .op("CrawlMethodStart", &enemyscript::CrawlMethodStart)
      .op("CrawlMethodEnd", &enemyscript::CrawlMethodEnd)
      .op("RandomStop", &enemyscript::RandomStop);
}

namespace {

// Look-ahead ray lengths and, in a crouch zone, how far behind the eyes the ray starts.
constexpr float kRayLength = 3;
// From the runner's own place the ray reaches 6 - 1.2 = 4.8 units ahead, or 10 - 3.5 = 6.5 for the
// long one, when the runner faces world forward.
constexpr float kCrouchRayLength = 6, kCrouchLongRayLength = 10;
constexpr float kCrouchRayBack = 1.2f, kCrouchLongRayBack = 3.5f;

}  // namespace

void enemyscript::Awake() {
  crouchLongTime = false;

  // A display name from the level's pool; each runner takes its entry out of the pool.
  const int drawn = sd::Random::Range(0, 9);
  // The race manager wakes first in a scene load (its execution order), wherever the file puts it.
  gamemanager* gm = gamemanager::Instance.get();
  if (gm) {
    std::vector<std::string>& names = gm->randomNames;
    // Taken before the runner is renamed, because roundOneNames is keyed by the scene's name in
    // both rounds.
    const std::string sceneName = gameObject().name;
    auto kept = gamemanager::roundOneNames.find(sceneName);
    if (gamemanager::levelRepeat && kept != gamemanager::roundOneNames.end()) {
      // Round 2: the name this runner raced under in round 1, out of the pool for the others.
      gameObject().name = kept->second;
      if (auto it = std::find(names.begin(), names.end(), kept->second); it != names.end()) names.erase(it);
    } else if (drawn < static_cast<int>(names.size())) {
      // A copy, since the erase below shifts the list and a reference would then show another
      // entry. The pool shrinks with each runner, so a draw of 6 with four names left ends in the
      // warning branch.
      const std::string name = names[static_cast<size_t>(drawn)];
      gameObject().name = name;
      names.erase(std::find(names.begin(), names.end(), name));
      if (!gamemanager::levelRepeat) gamemanager::roundOneNames[sceneName] = name;
    } else {
      Log::Warning(
          "enemyscript on '{}': randomNames holds {} names, entry {} drawn; the runner keeps its name",
          gameObject().path(), names.size(), drawn);
    }
  }

  TakeParts();
}

void enemyscript::Update() {
  gamemanager* gm = gamemanager::Instance.get();
  if (dontMove) {
    // The follower carries the runner through a jump; otherwise it stands.
    if (!jump) SetFollow(false);
    // Retirement waits as well: a runner lying knocked down when the last place goes retires after
    // its respawn.
    return;
  }
  if (over) return;
  // There is one place fewer than there are listed runners: with four in playerList, the places
  // are gone at winPos 3. Without a race manager, loose alone can retire the runner.
  const bool placesTaken = gm && gm->winPos >= static_cast<int>(gm->playerList.size()) - 1;
  if (placesTaken || loose) {
    Retire();
    return;
  }
  if (!gm || !gm->gameStart || wait) return;
  LookAhead();
}

void enemyscript::Retire() {
  // Keeps Update from coming here again, so the runner is marked for removal once by this path.
  over = true;
  SetFollow(false);
  SetSmoke(false);
  SetAnim("loose", true);
  runner_parts::MarkForRemoval(transform());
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
  // True for whatever the mask lets the ray hit, not just for hazards; the tag is tested below.
  checkEnemy = sd::Physics::Raycast(origin, transform().forward(), seen, length, mask);

  if (checkEnemy) {
    // Only a hazard stops the runner; anything else leaves it doing what it did.
    if (!seen.gameObject || !seen.gameObject->CompareTag("enemy")) return;
    if (crouch) SetAnim("crouch", true);
    // The waiting pose depends on the stretch: swimmers get their own, climbers and crawlers
    // freeze in mid-move, and runners drop "run".
    if (swim)
      SetAnim("stay", true);
    else if (ladder || crawl)
      EnableAnim(false);
    else
      SetAnim("run", false);
    SetSmoke(false);
    SetFollow(false);
    return;
  }

  if (crouch) SetAnim("crouch", false);
  if (swim) {
    SetAnim("stay", false);
  } else if (ladder || crawl) {
    // Undoes the freeze that a hazard ahead caused on a ladder or in a tunnel.
    EnableAnim(true);
  } else {
    SetAnim("up", false);
    SetAnim("run", true);
  }
  SetFollow(true);
  if (!crawl && !ladder) SetSmoke(true);
}

void enemyscript::OnTriggerEnter(sd::Collider& other) {
  const sd::GameObject& volume = other.gameObject();
  if (volume.CompareTag("enemy") && !hit) {
    // Keeps the ray off until Respawned; a clear view would otherwise start the follower again
    // while the runner is down.
    wait = true;
    SetAnim("run", false);
    TakeHit(volume.name, gamemanager::Instance.get());
  }
  EnterWaterVolume(volume, startOffset);
}

// The AI's plain knock-down is "die", where the player's is "push".
void enemyscript::FallPose() {
  if (swim) {
    SetAnim("die", true);
  } else if (crouch) {
    SetAnim("restart", true);
    SetAnim("run", false);
    SetAnim("push", true);
    // With the flag cleared, GetUp takes its last branch, which ends "push", unless the runner has
    // entered a crouch zone again by then.
    crouch = false;
  } else {
    SetAnim("die", true);
  }
}

void enemyscript::LaserMethod(sd::GameObject* other) {
  SetAnim("die", true);
  // Without an object there is no number to read, so the runner gets up at its current course
  // percent.
  SendBack(other ? other->name : std::string(), gamemanager::Instance.get());
}

void enemyscript::NoRespawnPoint(const std::string& volumeName, const gamemanager*) const {
  Log::Warning("enemyscript on '{}': hazard '{}' names no respawn point", gameObject().path(), volumeName);
}

void enemyscript::GetUp() {
  if (swim) {
    GetOutOfWater();
    // SendBack stopped the follower; a swimmer starts again here without waiting for the next look
    // ahead.
    SetFollow(true);
  } else if (crouch) {
    StandUpInCrouchZone();
  } else {
    SetAnim("ladderdie", false);
    SetAnim("run", false);
    SetAnim("push", false);
    SetAnim("die", false);
  }
}

void enemyscript::Respawned() { wait = false; }

void enemyscript::RandomStop() { StartCoroutine(StopMoving()); }

sd::Routine enemyscript::StopMoving() {
  SetFollow(false);
  // Without this the next frame's LookAhead could find the way clear and end the pause at once.
  wait = true;
  SetAnim("run", false);
  SetSmoke(false);
  co_await sd::WaitForSeconds(sd::Random::Range(1.0f, 2.5f));
  SetFollow(true);
  SetAnim("run", true);
  SetSmoke(true);
  wait = false;
}

void enemyscript::SetCrouchTime(bool longRay) { crouchLongTime = longRay; }

void enemyscript::LadderExit() {
  // The ray may have frozen the climb, and the "up" pose needs a running animator.
  EnableAnim(true);
  ladder = false;
  SetAnim("up", true);
  SetAnim("ladderdie", false);
  SetAnim("ladder", false);
  SetSpeed(speeds.normal);
  SetApplyRotation(true);
}

void enemyscript::animSpeed() { SetTreadmillPace(true); }

void enemyscript::animSlow() { SetTreadmillPace(false); }

void enemyscript::CrawlMethodStart() {
  SetCrawl(true);
  // LookAhead leaves the dust alone while crawl is set, so it stays hidden through the tunnel.
  SetSmoke(false);
}

void enemyscript::CrawlMethodEnd() {
  SetCrawl(false);
  // The dust comes back with the next clear look ahead.
  SetSmoke(false);
}
