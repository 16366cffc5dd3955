/*
 * Turns course markers, water volumes and hazard hits into changes of the state flags, the
 * animator's parameters and the spline follower's speed, height and on/off switch. A knock-down
 * goes from TakeHit through SendBack, which works out the return point, to RespawnRoutine, which
 * waits, resets the pose, moves the runner and then frees it. The derived classes supply the poses
 * and read the flags in their own frame step. TakeParts has to come first, because the setters
 * quietly do nothing while the follower or the animator is unset.
 */
#include "game/runners/RunnerBody.h"

#include <charconv>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "game/menus/PosSkin.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

SD_REGISTER_ABSTRACT_BASE(RunnerBody, RunnerBehaviour)

void RunnerBody::Register(sd::TypeBuilder<RunnerBody>& t) {
  t.field("orgOffset", &RunnerBody::orgOffset)
      .op("LadderStart", &RunnerBody::LadderStart)
      .op("LadderExit", &RunnerBody::LadderExit)
      .op("CrouchStartMethod", &RunnerBody::CrouchStartMethod)
      .op("CrouchEndMethod", &RunnerBody::CrouchEndMethod)
      .op("JumpMethod", &RunnerBody::JumpMethod)
      .op("JumpExitMethod", &RunnerBody::JumpExitMethod)
      .op("JumpStartAnim", &RunnerBody::JumpStartAnim)
      .op("JumpEndAnim", &RunnerBody::JumpEndAnim)
      .op("LaserMethod", &RunnerBody::LaserMethod);
}

namespace {
constexpr float kTakeOff = 15;  // impulse of a take-off, straight up
constexpr float kTreadmillAnimSpeed = 1.5f;
constexpr double kRespawnWait = 2;
}  // namespace

// Each part is looked up before the setter that uses it: SetFollow and SetSmoke skip a part that
// is still unset, which would leave the follower or the dust as it was.
void RunnerBody::TakeParts() {
  TakeBodyParts();
  follower = GetComponent<sd::SplineFollower>();
  SetFollow(false);  // the runner stands until its own logic moves it
  smokeEffect = runner_parts::Dust(gameObject());
  SetSmoke(false);
  sd::GameObject* body = runner_parts::Body(gameObject());
  posSkinControl = body ? body->GetComponent<PosSkin>() : nullptr;
}

const PosSkin* RunnerBody::skinAnchors() const { return posSkinControl.get(); }

// Without item anchors the runner's own position stands in.
sd::Vector3 RunnerBody::GetPosCrow() const {
  if (posSkinControl && posSkinControl->posCrow) return posSkinControl->posCrow->position();
  return transform().position();
}

// ---- course events ------------------------------------------------------------------------------

void RunnerBody::LadderStart() {
  ladder = true;
  // Stays off until LadderExit or a hit on the ladder turns it back on.
  SetApplyRotation(false);
  SetAnim("ladder", true);
}

void RunnerBody::CrouchStartMethod() {
  SetAnim("restart", false);
  crouch = true;
}

void RunnerBody::CrouchEndMethod() {
  SetAnim("restart", true);
  crouch = false;
}

void RunnerBody::JumpMethod() {
  // A runner carried by its follower is kinematic, so the impulse only tells once the body is dynamic.
  if (rb) rb->AddForce(sd::math::up() * kTakeOff, sd::ForceMode::Impulse);
  SetSpeed(speeds.jump);
  SetFollow(true);
  // Set together with dontMove: enemyscript::Update stops the follower of a runner that has
  // dontMove without jump, which would end the jump on the spot.
  jump = true;
  dontMove = true;
}

void RunnerBody::JumpExitMethod() {
  SetSpeed(speeds.settle);
  // The follower is left stopped; the runner's own frame step starts it again now that dontMove is
  // clear.
  SetFollow(false);
  jump = false;
  dontMove = false;
}

void RunnerBody::JumpStartAnim() {
  SetAnim("jump", true);
  SetSmoke(false);
}

void RunnerBody::JumpEndAnim() {
  SetAnim("jump", false);
  SetAnim("run", false);
}

void RunnerBody::SetCrawl(bool on) {
  crawl = on;
  SetAnim("crawl", on);
  SetSpeed(on ? speeds.slow : speeds.normal);
}

void RunnerBody::SetTreadmillPace(bool on) {
  SetAnimSpeed(on ? kTreadmillAnimSpeed : 1);
  SetSpeed(on ? speeds.slow : speeds.settle);
}

void RunnerBody::EnterWaterVolume(const sd::GameObject& volume, float waterOffset) {
  if (volume.CompareTag("swim")) {
    sd::Log::Info("[Player] Swim");
    SetWater(true, waterOffset);
  }
  // A volume with neither tag changes nothing. The land height is orgOffset, while the caller
  // supplies the water height.
  if (volume.CompareTag("run")) SetWater(false, orgOffset);
}

void RunnerBody::SetWater(bool in, float offset) {
  swim = in;
  SetAnim("swim", in);
  SetSpeed(in ? speeds.swim : speeds.normal);
  SetHeight(offset);
}

// ---- hazards and respawn ------------------------------------------------------------------------

void RunnerBody::TakeHit(const std::string& volumeName, const gamemanager* gm) {
  // The animator may be frozen on a ladder or in a tunnel, so both branches switch it on before
  // they set the new pose.
  if (ladder) {
    EnableAnim(true);
    SetAnim("ladder", false);
    SetAnim("ladderdie", true);
    SetSpeed(speeds.normal);
    SetApplyRotation(true);
    ladder = false;
  }
  if (crawl) {
    crawl = false;
    EnableAnim(true);
    SetAnim("crawl", false);
    SetAnim("push", true);
  }
  if (jump) {
    // The pose ends; the flag stays until the landing marker.
    SetAnim("push", true);
    SetAnim("jump", false);
    SetSpeed(speeds.settle);
  } else {
    // Runs after the ladder and crawl branches too, since the choice here depends on jump alone.
    FallPose();
  }
  dontMove = true;
  SendBack(volumeName, gm);
}

void RunnerBody::SendBack(const std::string& volumeName, const gamemanager* gm) {
  SetSmoke(false);
  // Held until the routine ends, so the trigger handlers ignore further hazards during the wait.
  hit = true;
  countname = volumeName;
  const int number = RespawnNumber(volumeName);
  // Names count from 1 and the list from 0, so "3" reads respawnPos[2]. With two points in the
  // list, "3" falls to the else branch and the runner comes back at its present course percent.
  if (gm && number >= 1 && static_cast<size_t>(number) <= gm->respawnPos.size()) {
    respawnCount = gm->respawnPos[static_cast<size_t>(number) - 1];
  } else {
    respawnCount = follower ? follower->clampedPercent() : 0;
    NoRespawnPoint(volumeName, gm);
  }
  SetFollow(false);
  respawn();
}

// The whole name has to be a number: "12" gives 12, "3a" stops at the letter and gives 0, and a
// number too big for an int gives 0 as well. "-2" comes back as -2, which SendBack turns down with
// its lower bound.
int RunnerBody::RespawnNumber(const std::string& volumeName) {
  int number = 0;
  const char* first = volumeName.data();
  const char* last = first + volumeName.size();
  const auto [end, error] = std::from_chars(first, last, number);
  return error == std::errc() && end == last ? number : 0;
}

void RunnerBody::respawn() { StartCoroutine(RespawnRoutine()); }

sd::Routine RunnerBody::RespawnRoutine() {
  co_await sd::WaitForSeconds(kRespawnWait);
  // The pose depends on swim and crouch as they stand after the wait. The flags that hold the
  // runner are cleared last, when it is already at its new place.
  GetUp();
  PlaceOnCourse(respawnCount);
  Respawned();
  hit = false;
  dontMove = false;
}

void RunnerBody::GetOutOfWater() {
  SetWater(false, orgOffset);
  SetAnim("die", false);
  SetAnim("run", false);
}

void RunnerBody::StandUpInCrouchZone() {
  SetAnim("restart", true);
  SetAnim("run", false);
  SetAnim("push", false);
  crouch = false;
}

void RunnerBody::PlaceOnCourse(double percent) {
  if (!follower) return;
  // The object and the follower's percent move together, so that following resumes from the new
  // place and not from the old one.
  transform().setPosition(follower->Evaluate(percent));
  follower->SetPercent(percent);
}

// ---- follower and animator ----------------------------------------------------------------------

void RunnerBody::SetFollow(bool on) {
  if (follower) follower->SetFollow(on);
}

void RunnerBody::SetSpeed(float speed) {
  if (follower) follower->followSpeed = speed;
}

void RunnerBody::SetHeight(float y) {
  if (follower) follower->motion().offset.y = y;
}

void RunnerBody::SetApplyRotation(bool on) {
  if (follower) follower->motion().applyRotationY = on;
}

void RunnerBody::SetAnimSpeed(float speed) {
  if (animator) animator->speed = speed;
}
