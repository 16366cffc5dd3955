/*
 * Each frame moves the gate first and then casts the beam, so an emitter carried by the gate is
 * read after the move. Start fixes the beam's direction and fetches the line renderer; Movement
 * keeps the travel direction in `change`, and RayMethod writes the two ends of the line.
 */
#include "game/hazards/laser.h"

#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

SD_REGISTER_COMPONENT_BASE(laser, sd::Behaviour)

void laser::Register(sd::TypeBuilder<laser>& t) {
  t.field("rayPos", &laser::rayPos)
      .field("startPos", &laser::startPos)
      .field("LastPos", &laser::LastPos)
      .field("speed", &laser::speed)
      .field("directions", &laser::directions);
}

void laser::Start() {
  line = GetComponent<sd::LineRenderer>();
  // The beam is drawn with two points, whatever the scene gave the renderer.
  if (line && line->positionCount() < 2) line->setPositionCount(2);
  const sd::Transform& t = transform();
  // The axis is copied into dir once, so turning the gate later does not turn the beam.
  switch (directions) {
    case Directions::Up: dir = t.up(); break;
    case Directions::Forward: dir = t.forward(); break;
    case Directions::Down: dir = -t.up(); break;
    case Directions::Right: dir = t.right(); break;
    case Directions::Left: dir = -t.right(); break;
  }
}

void laser::Update() {
  Movement();
  RayMethod();
}

void laser::Movement() {
  const sd::Transform* target = change ? startPos.get() : LastPos.get();
  if (!target) return;
  const sd::Vector3 goal = target->position();
  transform().setPosition(sd::math::MoveTowards(transform().position(), goal, speed * sd::Time::deltaTime()));
  // The goal counts as reached within 0.1 units, and the next frame heads for the other point.
  if (sd::math::Distance(transform().position(), goal) < 0.1f) change = !change;
}

// The beam is recast every frame, also while paused: a ray cast takes no frame time.
void laser::RayMethod() {
  if (!rayPos) return;
  const sd::Vector3 from = rayPos->position();
  sd::RaycastHit hit;
  if (!sd::Physics::Raycast(from, dir, hit, sd::Physics::Infinity, sd::Physics::DefaultRaycastLayers)) return;
  if (!line) return;
  line->SetPosition(0, from);
  line->SetPosition(1, hit.point);
}
