#pragma once
// The first lesson of the game: the first time the player's runner comes near the teaching hazard
// (the target, on level 1) with the finger down, the hint under this object (a hand and "Let go!")
// shows until the finger lifts or the runner has left the hazard behind. A saved game shows it once: the
// store remembers it from the moment it is shown. Without a target the hint never shows.
#include "engine/core/Engine.h"

class LetGoHint : public sd::Behaviour {
  SD_COMPONENT(LetGoHint)

 public:
  static inline sd::Ref<LetGoHint> Instance;
  // Stored once the hint has been shown.
  static inline const std::string shownKey = "HintLetGo";

  // The hint's picture and text, hidden until it shows.
  sd::Ref<sd::GameObject> box;
  // Where the teaching hazard is; the hint shows once the runner is within `radius` of it.
  sd::Ref<sd::Transform> target;
  float radius = 9;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  bool showing() const { return state_ == State::Showing; }

 private:
  enum class State { Waiting, Showing, Done };
  void Hide();

  State state_ = State::Waiting;
};
