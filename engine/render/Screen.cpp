#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/core/Reset.h"

namespace sd {

void Screen::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Screen::SetSafeInsets(int left, int top, int right, int bottom) {
  insets_[0] = std::max(0, left);
  insets_[1] = std::max(0, top);
  insets_[2] = std::max(0, right);
  insets_[3] = std::max(0, bottom);
}

int Screen::safeWidth() { return std::max(1, width_ - insets_[0] - insets_[2]); }
int Screen::safeHeight() { return std::max(1, height_ - insets_[1] - insets_[3]); }

SD_ON_RESET(Screen, ResetOrder::Engine, &Screen::Reset)

}  // namespace sd
