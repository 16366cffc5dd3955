#pragma once
// Where the parts of a runner sit in its object tree, for the runner components that look them up:
// child 0 the body holder, its child 0 the animated model, the model's child 0 the body collider,
// and child 1 of the runner the dust effect. Also the race-manager and HUD steps that several
// runner components take alike.
#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Collider;
}  // namespace sd
class gamemanager;

namespace runner_parts {

sd::GameObject* Body(const sd::GameObject& runner);
sd::GameObject* Model(const sd::GameObject& runner);
sd::Animator* Animator(const sd::GameObject& runner);
sd::Collider* BodyCollider(const sd::GameObject& runner);
sd::GameObject* Dust(const sd::GameObject& runner);

// Hides the leader's crown (the HUD's, or the race manager's before the HUD has taken it).
void HideCrown();

// Hides the HUD's race panel.
void HideHud();

// The race is lost for the player: the HUD's loss screen and the race manager's state.
void ShowLoss(gamemanager& gm);

// A lost round sends the player back to round 1 of the level.
void BackToRoundOne();

// Records the runner as the one the next round removes, and logs its index among the participants.
void MarkForRemoval(const sd::Transform& runner);

}  // namespace runner_parts
