#include "game/runners/FinishLine.h"

#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "game/runners/RunnerParts.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerForce.h"

SD_REGISTER_COMPONENT_BASE(FinishLine, sd::Behaviour)

void FinishLine::Register(sd::TypeBuilder<FinishLine>& t) {
  t.op("EnterFinishStretch", &FinishLine::EnterFinishStretch);
}

void FinishLine::EnterFinishStretch() {
  if (entered_) return;
  entered_ = true;
  sd::GameObject& runner = gameObject();

  // Off for good: whatever the runner's own logic asks of the follow switch later moves nothing.
  if (auto* follower = runner.GetComponent<sd::SplineFollower>()) {
    follower->SetFollow(false);
    follower->setEnabled(false);
  }
  if (auto* ai = runner.GetComponent<enemyscript>()) {
    ai->StopAllCoroutines();  // a pending respawn or pause would put it back on the course
    ai->setEnabled(false);
  }
  // On the course the body collider only meets trigger volumes; under physics it carries the
  // runner on the floor of the stretch.
  if (sd::Collider* body = runner_parts::BodyCollider(runner)) body->setIsTrigger(false);
  // The stretch runs along world forward, the way the finale pushes.
  runner.transform().setRotation(sd::math::LookRotation(sd::math::forward()));

  if (auto* player = runner.GetComponent<playerForce>()) player->setEnabled(true);
  if (auto* ai = runner.GetComponent<enemyforce>()) ai->setEnabled(true);
  sd::Log::Info("{} enters the finish stretch", runner.name);
}
