/*
 * Exposes the image's settings by name and fits its rectangle to the sprite; fillAmount goes
 * through its setter, so a loaded value is clamped too.
 */
#include "engine/ui/Image.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Image, Graphic)

void Image::Register(TypeBuilder<Image>& t) {
  t.field("sprite", &Image::sprite)
      .field("imageType", &Image::imageType)  // "type" names the component in a scene file
      .field("fillMethod", &Image::fillMethod)
      .field("preserveAspect", &Image::preserveAspect)
      .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
      .op("SetNativeSize", &Image::SetNativeSize);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  // With both anchors on one point the anchor box is empty, so sizeDelta alone is the size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->size();
}

}  // namespace sd
