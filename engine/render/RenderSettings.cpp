/*
 * Exposes the surroundings of a scene as named fields and supplies the settings to draw with.
 * Current returns a reference in every case, so callers need no null check.
 */
#include "engine/render/RenderSettings.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(RenderSettings, Behaviour)

void RenderSettings::Register(TypeBuilder<RenderSettings>& t) {
  t.field("skyTopColor", &RenderSettings::skyTopColor)
      .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
      .field("skyBottomColor", &RenderSettings::skyBottomColor)
      .field("sunDirection", &RenderSettings::sunDirection)
      .field("sunColor", &RenderSettings::sunColor)
      .field("sunIntensity", &RenderSettings::sunIntensity)
      .field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
      .field("fog", &RenderSettings::fog)
      .field("fogStart", &RenderSettings::fogStart)
      .field("fogEnd", &RenderSettings::fogEnd)
      .field("shadowStrength", &RenderSettings::shadowStrength);
}

// The result may be the live component itself, so read it afresh instead of keeping the reference.
const RenderSettings& RenderSettings::Current() {
  if (auto* s = World::Get().FindObjectOfType<RenderSettings>(); s && s->enabled()) return *s;
  // Built on the first call that needs it and kept until the program ends.
  static const RenderSettings defaults;
  return defaults;
}

}  // namespace sd
