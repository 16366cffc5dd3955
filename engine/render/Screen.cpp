/*
 * Stores the current world's screen size and edge insets, clamped as they come in, and works out
 * the safe size from them.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace sd {

void Screen::SetSize(int width, int height) {
  ScreenState& st = s();
  st.width = std::max(1, width);
  st.height = std::max(1, height);
}

void Screen::SetSafeInsets(int left, int top, int right, int bottom) {
  int* insets = s().insets;
  insets[0] = std::max(0, left);
  insets[1] = std::max(0, top);
  insets[2] = std::max(0, right);
  insets[3] = std::max(0, bottom);
}

// Insets that cover the whole width leave 1: 100 less 60 and 60 gives 1, not -20.
int Screen::safeWidth() {
  const ScreenState& st = s();
  return std::max(1, st.width - st.insets[0] - st.insets[2]);
}
int Screen::safeHeight() {
  const ScreenState& st = s();
  return std::max(1, st.height - st.insets[1] - st.insets[3]);
}

}  // namespace sd
