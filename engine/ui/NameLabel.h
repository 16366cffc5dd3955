#pragma once
// Shows an object's name in the label on the same object, kept up to date: the object `target`
// names, or the label's parent when it names none (a progress bar the game names after its runner).
#include "engine/core/CachedComponent.h"
#include "engine/core/Engine.h"

namespace sd {

class Text;

class NameLabel : public Behaviour {
  SD_COMPONENT(NameLabel)

 public:
  Ref<GameObject> target;
  // Text put before and after the name.
  std::string prefix, suffix;

  void Start() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  CachedComponent<Text> label_;
};

}  // namespace sd
