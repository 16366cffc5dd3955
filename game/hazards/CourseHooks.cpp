/*
 * Passes two engine callbacks on to operations bound in the scene, after filtering trigger entries
 * by tag.
 */
#include "game/hazards/CourseHooks.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

SD_REGISTER_COMPONENT_BASE(CourseHooks, sd::Behaviour)

void CourseHooks::Register(sd::TypeBuilder<CourseHooks>& t) {
  t.field("onStart", &CourseHooks::onStart).field("onRunnerEnter", &CourseHooks::onRunnerEnter);
}

void CourseHooks::Start() { onStart.Invoke(); }

void CourseHooks::OnTriggerEnter(sd::Collider& other) {
  const sd::Rigidbody* body = other.attachedRigidbody();
  // A runner's colliders may sit on untagged children, so the body's object is judged when there
  // is one.
  const sd::GameObject& owner = body ? body->gameObject() : other.gameObject();
  if (owner.CompareTag("Player") || owner.CompareTag("AI")) onRunnerEnter.Invoke();
}
