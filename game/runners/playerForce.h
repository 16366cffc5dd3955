#pragma once
// The player's runner in the finish stretch: pushed under physics while the finger is held, and
// the podium arrival with the win sequence.
#include <string>

#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Collider;
class Rigidbody;
}  // namespace sd
class gamemanager;

class playerForce : public sd::Behaviour {
  SD_COMPONENT(playerForce)

 public:
  // The player has taken a place.
  bool isWin = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sd::Collider& other) override;

  // Scheduled after the player takes a place.
  void DanceMethod();

  bool stopped() const { return dontMove; }

 private:
  sd::Ref<sd::Rigidbody> rb;
  sd::Ref<sd::Animator> playerAnim;
  float force = 4.5f;
  bool anim = false;
  bool dontMove = false;
  sd::Ref<sd::Collider> colls;
  sd::Ref<sd::Collider> myColls;
  sd::Ref<sd::GameObject> smokeEffect;
  bool over = false;
  sd::Ref<gamemanager> gameManager;

  gamemanager* Manager() const;
  void SetAnim(const std::string& param, bool on);
  void SetSmoke(bool on);
  // Ends the slow motion of the win and lets the body stand on the podium.
  sd::Routine TurnOff();
};
