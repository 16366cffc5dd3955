#pragma once
// How big a canvas unit is on the screen. With ScaleWithScreenSize the canvas is laid out for a
// reference resolution and scaled to the real screen, matching its width (match 0), its height
// (match 1) or a blend of both on a logarithmic scale; with ConstantPixelSize a canvas unit is
// `scaleFactor` pixels.
#include "engine/core/Engine.h"

namespace sd {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline std::vector<EnumEntry> sd_enum_entries(ScaleMode*) {
  return {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
}

class CanvasScaler : public Behaviour {
  SD_COMPONENT(CanvasScaler)

 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;

  // Pixels per canvas unit for a screen of the given size.
  float ScaleFor(int screenWidth, int screenHeight) const;
};

}  // namespace sd
