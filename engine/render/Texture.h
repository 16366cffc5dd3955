#pragma once
// An RGBA8 image held in memory, rows from the bottom up (texture coordinate v = 0 is row 0).
//
// Procedural textures are made by name through the asset cache:
//   "tex/white", "tex/stripes", "tex/bands", "tex/checks", "tex/gradient",
//   "tex/finish" (2 × 2 black and white squares, unfiltered: a finish line's chequers)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace sd {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
  static Rgba8 From(const Color& c);
};

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height);
  // A texture that `paint` draws (from clear pixels) the first time its pixels are read or
  // written: one that is never shown, as in a headless run, is never drawn.
  Texture(int width, int height, std::function<void(Texture&)> paint);

  int width() const { return width_; }
  int height() const { return height_; }
  // width × height × 4 bytes, row-major from row 0.
  const std::vector<std::uint8_t>& pixels() const {
    Paint();
    return pixels_;
  }
  std::vector<std::uint8_t>& pixels() {
    Paint();
    return pixels_;
  }

  Rgba8 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba8 c);
  void Fill(Rgba8 c);

  // Linear sampling settings the renderer reads.
  bool repeat = true;
  bool filterLinear = true;

 private:
  void Paint() const {
    if (paint_) PaintNow();
  }
  void PaintNow() const;

  int width_ = 0, height_ = 0;
  mutable std::vector<std::uint8_t> pixels_;
  mutable std::function<void(Texture&)> paint_;  // emptied as it starts
};

// Generators behind the "tex/..." names; sizes in pixels.
namespace textures {
// Vertical bands of `band` pixels, alternating a and b along x.
std::shared_ptr<Texture> Stripes(int width, int height, int band, Color a, Color b);
// Horizontal bands of `band` pixels, alternating a and b along y (a belt scrolled along v).
std::shared_ptr<Texture> Bands(int width, int height, int band, Color a, Color b);
std::shared_ptr<Texture> Checks(int width, int height, int cell, Color a, Color b);
// From `bottom` at row 0 to `top` at the last row.
std::shared_ptr<Texture> Gradient(int width, int height, Color bottom, Color top);
std::shared_ptr<Texture> Solid(int width, int height, Color c);
// The texture a procedural name stands for, or empty with `error` set.
std::shared_ptr<Texture> ByName(const std::string& name, std::string& error);
}  // namespace textures

}  // namespace sd
