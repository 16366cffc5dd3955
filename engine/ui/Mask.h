#pragma once
// Clips the object's children to its rectangle: outside it they are neither drawn nor hit.
#include "engine/core/Engine.h"

namespace sd {

class Mask : public Behaviour {
  SD_COMPONENT(Mask)

 public:
  // Whether the mask object's own graphic is drawn (it still clips when hidden).
  bool showMaskGraphic = true;
};

}  // namespace sd
