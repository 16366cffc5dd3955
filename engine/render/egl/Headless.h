#pragma once
// An OpenGL ES 3.0 context with no window and no display: Mesa's surfaceless EGL platform and a
// framebuffer of our own. For screenshots, benchmarks and tests on machines without a screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sd::gl {

class HeadlessContext {
 public:
  // A current context drawing into a width × height RGBA picture; empty with `error` set.
  static std::unique_ptr<HeadlessContext> Create(int width, int height, std::string& error);
  ~HeadlessContext();

  unsigned framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The picture as RGBA rows from the top down; waits for drawing to finish.
  std::vector<std::uint8_t> ReadPixels() const;
  // Waits for the drawing commands given so far to finish.
  void Finish() const;

 private:
  HeadlessContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, color_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace sd::gl
