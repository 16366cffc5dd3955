/*
 * Keeps RGBA8 images in memory, fills them with simple patterns and makes them by name. Static
 * initialisation registers the Texture loader and the engine's recipes. A load then goes through
 * ByName() to TextureRecipes::Make(), which runs the recipe, and a failure returns an error
 * listing the known names. A texture built with a painter stays clear until its pixels are first
 * touched, when Paint() runs the painter once.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"

namespace sd {

namespace {
// Adding 0.5 makes the cast round to nearest: 0.5 becomes 128, not 127.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Built on the first call, so static initialisers in other source files can add recipes whatever
// order they run in.
std::map<std::string, TextureRecipes::Recipe>& Recipes() {
  static std::map<std::string, TextureRecipes::Recipe> recipes;
  return recipes;
}

// The value is there just so that the registrations run at start-up.
[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Texture>(
      [](const std::string& name, std::string& error) { return textures::ByName(name, error); });
  const Color white = Color::white(), grey{0.75f, 0.75f, 0.75f, 1}, dark{0.2f, 0.2f, 0.2f, 1};
  TextureRecipes::Add("tex/white", [white] { return textures::Solid(4, 4, white); });
  TextureRecipes::Add("tex/stripes", [white, dark] { return textures::Stripes(64, 64, 8, white, dark); });
  TextureRecipes::Add("tex/bands", [white, dark] { return textures::Bands(64, 64, 8, white, dark); });
  TextureRecipes::Add("tex/checks", [white, grey] { return textures::Checks(64, 64, 8, white, grey); });
  TextureRecipes::Add("tex/gradient", [white] { return textures::Gradient(4, 64, Color::black(), white); });
  return true;
}();
}  // namespace

Rgba8 Rgba8::From(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// The pixel buffer is sized from the clamped members, so these must stay declared before it.
Texture::Texture(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Texture::Texture(int width, int height, std::function<void(Texture&)> paint) : Texture(width, height) {
  paint_ = std::move(paint);
}

void Texture::PaintNow() const {
  // The painter is moved out before it runs. Were it still set, its first SetPixel() would start
  // it again, without end. The explicit null is needed because a moved-from std::function may
  // still hold something.
  auto paint = std::move(paint_);
  paint_ = nullptr;  // the painter's own reads and writes go straight to the pixels
  paint(const_cast<Texture&>(*this));
}

// Outside the image a read gives a clear pixel, and SetPixel() ignores the write.
Rgba8 Texture::GetPixel(int x, int y) const {
  Paint();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Rgba8 c) {
  Paint();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Texture::Fill(Rgba8 c) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
}

namespace textures {

std::shared_ptr<Texture> Stripes(int width, int height, int band, Color a, Color b) {
  auto t = std::make_shared<Texture>(width, height);
  // The width is a divisor, so it is at least 1. With 8, columns 0 to 7 get `a` and 8 to 15 get
  // `b`.
  band = std::max(1, band);
  const Rgba8 ca = Rgba8::From(a), cb = Rgba8::From(b);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, (x / band) % 2 == 0 ? ca : cb);
  return t;
}

std::shared_ptr<Texture> Bands(int width, int height, int band, Color a, Color b) {
  auto t = std::make_shared<Texture>(width, height);
  band = std::max(1, band);
  const Rgba8 ca = Rgba8::From(a), cb = Rgba8::From(b);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, (y / band) % 2 == 0 ? ca : cb);
  return t;
}

std::shared_ptr<Texture> Checks(int width, int height, int cell, Color a, Color b) {
  auto t = std::make_shared<Texture>(width, height);
  cell = std::max(1, cell);
  const Rgba8 ca = Rgba8::From(a), cb = Rgba8::From(b);
  // Adding the two cell numbers flips the colour at each step either way.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, ((x / cell) + (y / cell)) % 2 == 0 ? ca : cb);
  return t;
}

std::shared_ptr<Texture> Gradient(int width, int height, Color bottom, Color top) {
  auto t = std::make_shared<Texture>(width, height);
  for (int y = 0; y < height; ++y) {
    // A single row is all `bottom`, which also avoids dividing by zero.
    const float f = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
    const Color c{bottom.r + (top.r - bottom.r) * f, bottom.g + (top.g - bottom.g) * f,
                  bottom.b + (top.b - bottom.b) * f, bottom.a + (top.a - bottom.a) * f};
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, Rgba8::From(c));
  }
  // With wrapping, linear filtering would mix the top row into the bottom one at the edge.
  t->repeat = false;
  return t;
}

std::shared_ptr<Texture> Solid(int width, int height, Color c) {
  auto t = std::make_shared<Texture>(width, height);
  t->Fill(Rgba8::From(c));
  return t;
}

std::shared_ptr<Texture> ByName(const std::string& name, std::string& error) {
  auto t = TextureRecipes::Make(name);
  if (!t) {
    std::string known;
    for (const std::string& n : TextureRecipes::Names()) known += (known.empty() ? "" : ", ") + n;
    error = "no texture \"" + name + "\" (procedural textures: " + (known.empty() ? "none" : known) + ")";
  }
  return t;
}

}  // namespace textures

void TextureRecipes::Add(const std::string& name, Recipe recipe) {
  // emplace() leaves an existing entry as it is, which is how the first recipe stays.
  if (!recipe || !Recipes().emplace(name, std::move(recipe)).second)
    Log::Error("texture \"{}\" is registered twice or without a recipe; the first stays", name);
}

std::vector<std::string> TextureRecipes::Names() {
  std::vector<std::string> names;
  for (const auto& [name, recipe] : Recipes()) names.push_back(name);
  return names;
}

std::shared_ptr<Texture> TextureRecipes::Make(const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) return nullptr;
  auto t = it->second();
  if (t) t->name = name;
  return t;
}

}  // namespace sd
