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
  static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace sd
