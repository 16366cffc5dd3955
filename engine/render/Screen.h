#pragma once
// The size of the drawing surface in pixels, a resource of the world. The platform sets it when
// the window or the browser canvas changes; tests and the simulator set it to try portrait and
// landscape.
#include "engine/core/Resource.h"

namespace sd {

struct ScreenState {
  int width = 1080, height = 1920;
  int insets[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// The current world's screen.
class Screen {
 public:
  static constexpr int kDefaultWidth = ScreenState{}.width;
  static constexpr int kDefaultHeight = ScreenState{}.height;

  static int width() { return s().width; }
  static int height() { return s().height; }
  static float aspect() {
    const ScreenState& st = s();
    return st.height > 0 ? static_cast<float>(st.width) / static_cast<float>(st.height) : 1.0f;
  }
  // Sizes below 1 are raised to 1.
  static void SetSize(int width, int height);

  // Pixels at each edge that a notch, a rounded corner or the system's bars cover: the
  // interface keeps clear of them (a root canvas lies inside), the 3D view still fills them.
  static void SetSafeInsets(int left, int top, int right, int bottom);
  static int insetLeft() { return s().insets[0]; }
  static int insetTop() { return s().insets[1]; }
  static int insetRight() { return s().insets[2]; }
  static int insetBottom() { return s().insets[3]; }
  // The screen less the insets: never less than a pixel each way.
  static int safeWidth();
  static int safeHeight();

 private:
  static ScreenState& s() { return WorldResource<ScreenState>::Get(); }
};

}  // namespace sd
