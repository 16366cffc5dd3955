#pragma once
// A sprite drawn in the object's rectangle, tinted by the colour. Filled images show the part
// `fillAmount` (0..1) of the sprite, growing from the left (horizontal), the bottom (vertical)
// or clockwise from the top (radial).
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace sd {

enum class ImageType { Simple, Sliced, Filled };
inline std::vector<EnumEntry> sd_enum_entries(ImageType*) {
  return {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
}
enum class FillMethod { Horizontal, Vertical, Radial360 };
inline std::vector<EnumEntry> sd_enum_entries(FillMethod*) {
  return {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
}

class Image : public Graphic {
  SD_COMPONENT(Image)

 public:
  std::shared_ptr<Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = math::Clamp01(f); }

  // Resizes the rectangle to the sprite's natural size (anchors collapsed onto anchorMin).
  // Does nothing without a sprite or a rectangle.
  void SetNativeSize();

 private:
  float fillAmount_ = 1;
};

}  // namespace sd
