/*
 * Keeps both screen dimensions at 1 or more and hooks Screen::Reset into engine resets.
 */
#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/core/Reset.h"

namespace sd {

void Screen::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

SD_ON_RESET(Screen, ResetOrder::Engine, &Screen::Reset)

}  // namespace sd
