#pragma once
// The size of the drawing surface in pixels. The platform sets it when the window or the
// browser canvas changes; tests and the simulator set it to try portrait and landscape.
namespace sd {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width() { return width_; }
  static int height() { return height_; }
  static float aspect() {
    return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
  }
  // Sizes below 1 are raised to 1.
  static void SetSize(int width, int height);
  static void Reset() {
    SetSize(kDefaultWidth, kDefaultHeight);
    SetSafeInsets(0, 0, 0, 0);
  }

  // Pixels at each edge that a notch, a rounded corner or the system's bars cover: the
  // interface keeps clear of them (a root canvas lies inside), the 3D view still fills them.
  static void SetSafeInsets(int left, int top, int right, int bottom);
  static int insetLeft() { return insets_[0]; }
  static int insetTop() { return insets_[1]; }
  static int insetRight() { return insets_[2]; }
  static int insetBottom() { return insets_[3]; }
  // The screen less the insets: never less than a pixel each way.
  static int safeWidth();
  static int safeHeight();

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
  static inline int insets_[4] = {0, 0, 0, 0};
};

}  // namespace sd
