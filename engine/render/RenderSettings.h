#pragma once
// The look of a scene's surroundings: the sky, the light, the fog and the shadows under things.
// One per scene (the first enabled one counts); a scene without one gets the defaults below.
//
// The sky runs from `skyHorizonColor` at the horizon to `skyTopColor` overhead and to
// `skyBottomColor` below. Light is a sun from `sunDirection` (pointing from the sun into the
// scene) plus soft light from the sky above and the ground below. Fog blends everything
// towards the horizon colour between `fogStart` and `fogEnd` units from the camera.
// Blob shadows lie under renderers that cast shadows, darkest when the object is close.
#include "engine/core/Engine.h"

namespace sd {

class RenderSettings : public Behaviour {
  SD_COMPONENT(RenderSettings)

 public:
  Color skyTopColor{0.33f, 0.62f, 0.98f, 1};
  Color skyHorizonColor{0.80f, 0.91f, 1.0f, 1};
  Color skyBottomColor{0.62f, 0.78f, 0.93f, 1};
  Vector3 sunDirection{-0.35f, -0.85f, 0.4f};
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  float sunIntensity = 0.62f;
  Color ambientSkyColor{0.70f, 0.78f, 0.92f, 1};
  Color ambientGroundColor{0.52f, 0.46f, 0.42f, 1};
  bool fog = true;
  float fogStart = 35;
  float fogEnd = 140;
  float shadowStrength = 0.35f;

  // The scene's settings, or the defaults when there is no enabled one.
  static const RenderSettings& Current();
};

}  // namespace sd
