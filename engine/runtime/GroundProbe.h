#pragma once
// Where the ground is, for the renderer's shadows: a physics ray cast straight down that sees solid
// colliders only (no trigger volumes, no runner bodies on layer 8, nothing on "Ignore Raycast").
#include "engine/render/RenderList.h"

namespace sd {

GroundProbe PhysicsGroundProbe();

}  // namespace sd
