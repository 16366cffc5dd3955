#pragma once
// Scene bindings for course objects that have no event of their own: operations called when the
// scene starts (a level's colour theme) and when a runner enters this object's trigger volume
// (arming a stone dropper as the runners pass).
//
//   {"type": "CourseHooks",
//    "onRunnerEnter": [{"target": "Dropper", "component": "stoneobs", "op": "TurnOnBool"}]}
#include "engine/core/Engine.h"
#include "engine/ui/UIEvent.h"

class CourseHooks : public sd::Behaviour {
  SD_COMPONENT(CourseHooks)

 public:
  sd::UIEvent<> onStart;
  // A runner is an object tagged "Player" or "AI", or a collider of one.
  sd::UIEvent<> onRunnerEnter;

  void Start() override;
  void OnTriggerEnter(sd::Collider& other) override;
};
