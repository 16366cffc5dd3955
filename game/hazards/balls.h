#pragma once
// A ball in one of two roles. A controlling ball (the default) wears a random colour, passes
// through things for a second after it starts or strikes something, and slams down any body
// tagged "enemy" that it strikes. A plain ball sinks into the floor shortly after a runner bumps
// into it.
#include "engine/core/Engine.h"

namespace sd {
class BoxCollider;
class MeshRenderer;
class Rigidbody;
}  // namespace sd

class balls : public sd::Behaviour {
  SD_COMPONENT(balls)

 public:
  bool controller = true;

  void Start() override;
  void OnCollisionEnter(const sd::Collision& collision) override;
  void OnTriggerEnter(sd::Collider& other) override;
  // Puts a plain ball at its sunk position at once.
  void Move();

  sd::Color colour() const { return randonColor; }
  sd::Vector3 sunkPosition() const { return newPos; }
  // The body last struck, while it is held or after.
  sd::Rigidbody* held() const;

 private:
  sd::Routine startFunc();
  sd::Routine StopBall();
  void Bumped(const sd::GameObject& by);

  sd::Ref<sd::Rigidbody> rb;
  sd::Ref<sd::MeshRenderer> rend;
  sd::Color randonColor;
  sd::Ref<sd::BoxCollider> colls;
  sd::Vector3 newPos{0, 0, 0};
};
