#include "apps/common/AdvertPress.h"

#include "engine/ads/AdsSystem.h"

namespace sd {

bool AdvertPress::Pass(ads::AdsSystem* adverts, bool down, double x, double y, double width, double height) {
  const bool pressed = down && !wasDown_;
  wasDown_ = down;
  if (!adverts || !adverts->overlay()) return down;
  // The advert measures its screen in fractions from the bottom left.
  if (pressed && width > 0 && height > 0)
    adverts->Click({static_cast<float>(x / width), static_cast<float>((height - y) / height)});
  return false;
}

}  // namespace sd
