#pragma once
// Advances every enabled animator once a frame, after Update and the due routines and before
// LateUpdate, so LateUpdate sees this frame's poses. Install it in Phase::PostUpdate.
#include "engine/core/ComponentList.h"
#include "engine/core/World.h"

namespace sd {

class Animator;
class StickFigure;

class AnimationSystem : public System {
 public:
  static constexpr std::string_view kName = "animation";
  void Add(Animator& a);
  void Remove(Animator& a);
  void PostUpdate() override;

  // Stick figures are posed only when something draws them: the render system calls PoseFigures
  // before it lists a frame, so a headless run spends nothing on poses.
  void Add(StickFigure& f);
  void Remove(StickFigure& f);
  void PoseFigures();

 private:
  ComponentList<Animator> animators_;  // in the order they were enabled
  ComponentList<StickFigure> figures_;
};

}  // namespace sd
