#pragma once
// An AI runner in the finish stretch: pushed forward under physics without pause, and its arrival
// at the podium (a place, or a loss when none is left). The HUD eliminates it through looseMethod.
#include "game/runners/RunnerFinish.h"

class enemyforce : public RunnerFinish {
  SD_COMPONENT(enemyforce)

 public:
  // The body collider, on child 0 of the animated model.
  using RunnerFinish::myColls;

 private:
  bool loose = false;

 public:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(sd::Collider& other) override;

  // Scheduled after a place is taken.
  void DanceMethod();
  void stop();
  // Elimination by the HUD when the player takes a place.
  void looseMethod();

  bool eliminated() const { return loose; }
};
