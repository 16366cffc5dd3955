#pragma once
// One stone of a dropper's row: once enabled it falls to a set height, rises back at twice the
// speed and stops, disabled again.
#include "engine/core/Engine.h"

class DropStones : public sd::Behaviour {
  SD_COMPONENT(DropStones)

 public:
  // The height, in the parent's space, that the stone falls to.
  float valueY = 0;

  void Start() override;
  void Update() override;

  bool falling() const { return down; }

 private:
  // Puts the stone back at the top, ready to fall again.
  void SetUp();

  sd::Vector3 newPos{0, 0, 0};
  sd::Vector3 startPos{0, 0, 0};
  float speed = 10;
  bool down = false;
  sd::Vector3 posStart{0, 0, 0};
};
