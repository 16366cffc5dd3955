#pragma once
// Where the ground is, for the renderer's shadows: a physics ray cast straight down that sees solid
// colliders only (no trigger volumes), on the layers the settings file lets shadows fall on
// (ShadowGroundLayers, read at every cast).
#include "engine/render/RenderList.h"

namespace sd {

GroundProbe PhysicsGroundProbe();

}  // namespace sd
