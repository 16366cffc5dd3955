/*
 * Drives a runner as a physics body from the finish stretch to a place or a loss. After TakeParts
 * and EnterStretch the derived class calls Push until dontMove is set, which both TakePlace and
 * Lose do.
 */
#include "game/runners/RunnerFinish.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

SD_REGISTER_ABSTRACT_BASE(RunnerFinish, RunnerBehaviour)

void RunnerFinish::Register(sd::TypeBuilder<RunnerFinish>&) {}

namespace {
constexpr float kPush = 4.5f;
constexpr float kHop = 15;  // impulse of the hop onto the podium
}  // namespace

void RunnerFinish::TakeParts() {
  force = kPush;
  TakeBodyParts();
  myColls = runner_parts::BodyCollider(gameObject());
}

void RunnerFinish::EnterStretch() {
  if (rb) rb->setIsKinematic(false);
  runner_parts::HideCrown();
}

void RunnerFinish::Push() {
  if (rb) rb->AddForce(sd::math::forward() * force, sd::ForceMode::Impulse);
}

void RunnerFinish::TakePlace(gamemanager& gm, sd::Collider& podium, float hopForward) {
  ++gm.winPos;
  sd::Log::Info("{}got{}", gameObject().name, gm.winPos);
  // enemyforce answers the podium only under the tag AI, so losing it keeps an AI runner from
  // taking a second place.
  gameObject().tag = "Untagged";
  colls = &podium;
  if (myColls) myColls->setIsTrigger(true);
  dontMove = true;
  SetSmoke(false);
  SetAnim("climb", true);
  // The body stops dead, then leaps up.
  if (!rb) return;
  // Cleared first, so the hop does not add to the running speed: a hopForward of 0.09 gives an
  // impulse of 15 up and 1.35 forward.
  rb->setVelocity(sd::Vector3(0));
  rb->setAngularVelocity(sd::Vector3(0));
  rb->AddForce(sd::Vector3(0, 1, hopForward) * kHop, sd::ForceMode::Impulse);
}

void RunnerFinish::Lose() {
  if (rb) rb->setVelocity(sd::Vector3(0));
  if (myColls) myColls->setIsTrigger(false);
  dontMove = true;
  SetAnim("loose", true);
}
