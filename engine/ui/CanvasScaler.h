#pragma once
// How big a canvas unit is on the screen. With ScaleWithScreenSize the canvas is laid out for a
// reference resolution and scaled to the real screen, matching its width (match 0), its height
// (match 1) or a blend of both on a logarithmic scale; with ConstantPixelSize a canvas unit is
// `scaleFactor` pixels.
//
// screenMatchMode Expand keeps the whole reference rectangle on screen, whatever the screen's
// shape (the canvas grows along the screen's longer side: a portrait layout stays whole in a
// landscape window); Shrink fills the screen with it, cutting along the other side.
//
// With landscapeKeepsPortraitSize a screen wider than tall is given the scale the same screen has
// upright, so a phone turned on its side keeps the sizes of its portrait layout (a canvas unit is
// as many pixels either way) and the canvas is as tall as the reference is wide. Objects take
// their landscape places from their RectTransform's landscapeShift and landscapeGrow.
#include "engine/core/Engine.h"

namespace sd {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline std::vector<EnumEntry> sd_enum_entries(ScaleMode*) {
  return {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
}

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
inline std::vector<EnumEntry> sd_enum_entries(ScreenMatchMode*) {
  return {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
}

class CanvasScaler : public Behaviour {
  SD_COMPONENT(CanvasScaler)

 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;
  bool landscapeKeepsPortraitSize = false;

  // Pixels per canvas unit for a screen of the given size.
  float ScaleFor(int screenWidth, int screenHeight) const;

 private:
  float ScaleForShape(float screenWidth, float screenHeight) const;
};

}  // namespace sd
