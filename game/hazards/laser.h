#pragma once
// A laser gate: slides back and forth between two points and draws a beam from its emitter to
// whatever the beam meets first. It reports hits to no one: the runners react to the gate's
// trigger volumes themselves.
#include <array>

#include "engine/core/Engine.h"

namespace sd {
class LineRenderer;
}

class laser : public sd::Behaviour {
  SD_COMPONENT(laser)

 public:
  // Which axis of the gate object the beam follows, taken once before the first frame.
  enum class Directions { Up = 0, Forward = 1, Down = 2, Right = 3, Left = 4 };

  // The emitter: the beam starts at its position.
  sd::Ref<sd::Transform> rayPos;
  sd::Ref<sd::Transform> startPos;
  sd::Ref<sd::Transform> LastPos;
  float speed = 5;
  Directions directions = Directions::Up;

  void Start() override;
  void Update() override;

  // False while heading for LastPos, true while heading for startPos.
  bool headingForStart() const { return change; }
  sd::Vector3 beamDirection() const { return dir; }

 private:
  void Movement();
  void RayMethod();

  sd::Ref<sd::LineRenderer> line;
  bool change = false;
  sd::Vector3 dir{0, 0, 0};
};

inline std::array<sd::EnumEntry, 5> sd_enum_entries(laser::Directions*) {
  return {{{"Up", 0}, {"Forward", 1}, {"Down", 2}, {"Right", 3}, {"Left", 4}}};
}
