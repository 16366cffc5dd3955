#pragma once
// Base of the behaviours on a runner's object: the rigid body, the animator and the dust effect
// that both the course behaviour and the finish-stretch behaviour drive. Every setter here does
// nothing while the part is missing.
#include <string>

#include "engine/core/Engine.h"

namespace sd {
class Animator;
class Rigidbody;
}  // namespace sd

class RunnerBehaviour : public sd::Behaviour {
  SD_COMPONENT(RunnerBehaviour)

 protected:
  sd::Ref<sd::Rigidbody> rb;
  sd::Ref<sd::Animator> animator;  // child 0 of the body holder
  sd::Ref<sd::GameObject> smokeEffect;

  // The rigid body on the runner's object and the animator on its model.
  void TakeBodyParts();

  void SetAnim(std::string_view param, bool on);
  bool GetAnim(std::string_view param) const;
  void EnableAnim(bool on);
  void SetSmoke(bool on);
};
