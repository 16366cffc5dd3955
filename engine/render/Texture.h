#pragma once
// An RGBA8 image held in memory, rows from the bottom up (texture coordinate v = 0 is row 0).
//
// Procedural textures are made by name through the asset cache from the recipes registered under
// those names (TextureRecipes; the game adds its own). The engine's own:
//   "tex/white", "tex/stripes", "tex/bands", "tex/checks", "tex/gradient"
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

// Textures made by code: a recipe registered under the texture's name (usually by static
// registration beside the recipe), made on first use by Assets::Load<Texture> and cached there. An
// unknown name is an error that lists the registered ones.
class TextureRecipes {
 public:
  using Recipe = std::function<std::shared_ptr<Texture>()>;
  // A second recipe under a name already taken is refused with an error naming it.
  static void Add(const std::string& name, Recipe recipe);
  // Registered names, sorted.
  static std::vector<std::string> Names();
  // A freshly made texture carrying the name, or empty for an unknown name.
  static std::shared_ptr<Texture> Make(const std::string& name);
};

// Generators behind the engine's "tex/..." names; sizes in pixels.
namespace textures {
// Vertical bands of `band` pixels, alternating a and b along x.
std::shared_ptr<Texture> Stripes(int width, int height, int band, Color a, Color b);
// Horizontal bands of `band` pixels, alternating a and b along y (a belt scrolled along v).
std::shared_ptr<Texture> Bands(int width, int height, int band, Color a, Color b);
std::shared_ptr<Texture> Checks(int width, int height, int cell, Color a, Color b);
// From `bottom` at row 0 to `top` at the last row.
std::shared_ptr<Texture> Gradient(int width, int height, Color bottom, Color top);
std::shared_ptr<Texture> Solid(int width, int height, Color c);
// The texture a registered name stands for, or empty with `error` set.
std::shared_ptr<Texture> ByName(const std::string& name, std::string& error);
}  // namespace textures

}  // namespace sd
