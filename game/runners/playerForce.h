#pragma once
// The player's runner in the finish stretch: pushed under physics while the finger is held, and
// the podium arrival with the win sequence.
#include "game/runners/RunnerFinish.h"

class playerForce : public RunnerFinish {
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

 private:
  bool anim = false;  // cleared when the finger is lifted; nothing reads it
  bool over = false;
  sd::Ref<gamemanager> gameManager;

  gamemanager* Manager() const;
  // Ends the slow motion of the win and lets the body stand on the podium.
  sd::Routine TurnOff();
};
