/*
 * Looks up a runner's rigid body and animator once and passes pose and animator changes on to
 * them. Until TakeBodyParts has run, the pose setters do nothing and GetAnim reads false; the dust
 * object is left for derived classes to fill in.
 */
#include "game/runners/RunnerBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/runners/RunnerParts.h"

SD_REGISTER_ABSTRACT_BASE(RunnerBehaviour, sd::Behaviour)

void RunnerBehaviour::Register(sd::TypeBuilder<RunnerBehaviour>&) {}

void RunnerBehaviour::TakeBodyParts() {
  rb = GetComponent<sd::Rigidbody>();
  animator = runner_parts::Animator(gameObject());
}

void RunnerBehaviour::SetAnim(std::string_view param, bool on) {
  if (animator) animator->SetBool(param, on);
}

bool RunnerBehaviour::GetAnim(std::string_view param) const { return animator && animator->GetBool(param); }

void RunnerBehaviour::EnableAnim(bool on) {
  if (animator) animator->setEnabled(on);
}

void RunnerBehaviour::SetSmoke(bool on) {
  if (smokeEffect) smokeEffect->SetActive(on);
}
