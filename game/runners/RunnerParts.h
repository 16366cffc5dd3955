#pragma once
// Where the parts of a runner sit in its object tree, for the runner components that look them up:
// child 0 the body holder, its child 0 the animated model, the model's child 0 the body collider,
// and child 1 of the runner the dust effect.
#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Collider;
class Rigidbody;
}  // namespace sd

namespace runner_parts {

sd::GameObject* Body(const sd::GameObject& runner);
sd::GameObject* Model(const sd::GameObject& runner);
sd::Animator* Animator(const sd::GameObject& runner);
sd::Collider* BodyCollider(const sd::GameObject& runner);
sd::GameObject* Dust(const sd::GameObject& runner);

// The hop onto the podium: the body stops dead, then leaps up with a little forward drift.
void PodiumHop(sd::Rigidbody* rb, float forward);

// Hides the leader's crown (the HUD's, or the race manager's before the HUD has taken it).
void HideCrown();

}  // namespace runner_parts
