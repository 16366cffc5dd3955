/*
 * Computes pixels per canvas unit by comparing the screen with the reference resolution in base-2
 * logarithms.
 */
#include "engine/ui/CanvasScaler.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(CanvasScaler, Behaviour)

void CanvasScaler::Register(TypeBuilder<CanvasScaler>& t) {
  t.field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .field("scaleFactor", &CanvasScaler::scaleFactor)
      .field("landscapeKeepsPortraitSize", &CanvasScaler::landscapeKeepsPortraitSize);
}

float CanvasScaler::ScaleFor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return scaleFactor > 0 ? scaleFactor : 1.0f;
  const auto w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Swapping the sides gives a 1920 x 1080 screen the scale of a 1080 x 1920 one.
  if (landscapeKeepsPortraitSize && w > h) return ScaleForShape(h, w);
  return ScaleForShape(w, h);
}

float CanvasScaler::ScaleForShape(float screenWidth, float screenHeight) const {
  const float lw = std::log2(screenWidth / referenceResolution.x);
  const float lh = std::log2(screenHeight / referenceResolution.y);
  if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(lw, lh));
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::exp2(std::max(lw, lh));
  const float m = math::Clamp01(matchWidthOrHeight);
  // Blending logarithms lets opposite ratios cancel: twice the reference width and half its height
  // at match 0.5 give 2^0 = 1, where a plain average of 2 and 0.5 would give 1.25.
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace sd
