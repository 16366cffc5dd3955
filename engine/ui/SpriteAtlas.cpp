/*
 * Collects sprite recipes in one process-wide list, packs them into a single texture and hands out
 * sprites that point into it. Add() only records a recipe; the first Get() computes the layout,
 * and the pixels wait for the callback given to the texture. A recipe added later marks the atlas
 * stale, and the next Get() rebuilds it whole. The loader registered at the end leads asset
 * lookups by name through the same Get().
 */
#include "engine/ui/SpriteAtlas.h"

#include <stb_rect_pack.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace sd {

namespace {

using namespace shapes;

std::vector<SpriteRecipe> BuiltIn() {
  std::vector<SpriteRecipe> e;
  e.push_back({"ui/white", 8, 8, Fill(Box({0, 0}, {1, 1}))});
  // The corner radius is 0.25 of 64, which is 16 pixels and equals the border, so nine-slicing
  // keeps each rounded corner whole.
  e.push_back({"ui/round_rect", 64, 64, Fill(RoundBox({0, 0}, {1, 1}, 0.25f)), 16});
  e.push_back({"ui/circle", 64, 64, Fill(Disc({0.5f, 0.5f}, 0.5f))});
  e.push_back({"ui/ring", 64, 64, Fill(Ring({0.5f, 0.5f}, 0.38f, 0.5f))});
  return e;
}

struct Recipes {
  std::vector<SpriteRecipe> recipes = BuiltIn();
  std::unique_ptr<SpriteAtlas> atlas;  // drawn from `recipes` on first use
  bool stale = false;                  // a recipe came after the atlas was drawn
};

// The list is a local static, built on first call, so Add() works from static initialisers in
// other files whatever order they run in.
Recipes& recipes() {
  static Recipes r;
  return r;
}

constexpr int kAtlasWidth = 512;
constexpr int kMaxAtlasHeight = 4096;
constexpr int kPadding = 2;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Place {
  int x, y;
};

// Draws an entry with its lower left corner at (x, y).
void Draw(const SpriteRecipe& e, int x, int y, Texture& texture) {
  for (int py = 0; py < e.height; ++py) {
    for (int px = 0; px < e.width; ++px) {
      auto at01 = [&](float fx, float fy) {
        // Maps a point inside the pixel, given as fractions fx and fy, to the unit square the
        // paint expects.
        return e.paint({(static_cast<float>(px) + fx) / static_cast<float>(e.width),
                        (static_cast<float>(py) + fy) / static_cast<float>(e.height)});
      };
      // Inside or outside a shape throughout: the corners agree and one sample will do.
      const Color c0 = at01(0.5f, 0.5f);
      bool uniform = true;
      for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
        uniform = uniform && at01(fx, fy) == c0;
      Color c = c0;
      if (!uniform) {
        // Colours are summed weighted by alpha, so clear samples thin an edge without darkening
        // it. With 4 of 16 samples white and the rest clear, sum.a is 4, the colour stays 4 / 4 =
        // 1 and alpha becomes 4 / 16 = 0.25.
        Color sum{0, 0, 0, 0};
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const Color k =
                at01((static_cast<float>(sx) + 0.5f) / kSamples, (static_cast<float>(sy) + 0.5f) / kSamples);
            sum = {sum.r + k.r * k.a, sum.g + k.g * k.a, sum.b + k.b * k.a, sum.a + k.a};
          }
        const float n = kSamples * kSamples;
        c = sum.a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n} : Color::clear();
      }
      texture.SetPixel(x + px, y + py, Rgba8::From(c));
    }
  }
}

}  // namespace

// Checks the name before the size and paint, and a refused recipe leaves the list untouched. The
// widest sprite accepted is 512 - 4 = 508 pixels.
void SpriteAtlas::Add(SpriteRecipe recipe) {
  Recipes& r = recipes();
  for (const SpriteRecipe& e : r.recipes) {
    if (e.name == recipe.name) {
      Log::Error("sprite \"{}\" is added twice; the first one stays", recipe.name);
      return;
    }
  }
  if (recipe.width <= 0 || recipe.height <= 0 || recipe.width + 2 * kPadding > kAtlasWidth || !recipe.paint) {
    Log::Error("sprite \"{}\" is refused: it needs a paint and a size from 1 to {} pixels wide", recipe.name,
               kAtlasWidth - 2 * kPadding);
    return;
  }
  r.recipes.push_back(std::move(recipe));
  // Before the first Get() there is no atlas to redo, so the flag stays false and the recipe is
  // simply part of the first layout.
  r.stale = r.atlas != nullptr;
}

SpriteAtlas& SpriteAtlas::Get() {
  Recipes& r = recipes();
  if (!r.atlas) {
    r.atlas = std::make_unique<SpriteAtlas>(r.recipes);
  } else if (r.stale) {
    *r.atlas = SpriteAtlas(r.recipes);  // in place: references to the atlas stay valid
    r.stale = false;
  }
  return *r.atlas;
}

SpriteAtlas::SpriteAtlas(const std::vector<SpriteRecipe>& entries) {
  // Packed by stb_rect_pack (tallest first, along a skyline), with kPadding clear pixels around
  // every sprite so filtering never reaches a neighbour.
  std::vector<stbrp_rect> rects(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    // Each rectangle carries its padding on the right and top only; the left and bottom margins
    // come from shifting every place by kPadding below. An 8 pixel sprite packed at 0 covers
    // columns 2 to 9, and a neighbour packed at 10 starts at 12, leaving two clear columns.
    rects[i].w = entries[i].width + kPadding;
    rects[i].h = entries[i].height + kPadding;
  }
  // stb_rect_pack needs at least as many nodes as the target is wide to pack without rounding
  // widths up.
  std::vector<stbrp_node> nodes(kAtlasWidth);
  stbrp_context context;
  stbrp_init_target(&context, kAtlasWidth - kPadding, kMaxAtlasHeight - kPadding, nodes.data(),
                    static_cast<int>(nodes.size()));
  if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())))
    Log::Error("sprites: the atlas is full; the sprites that do not fit are drawn blank");
  // A place of -1 marks a sprite that was not packed, which the drawing callback skips.
  std::vector<Place> places(entries.size(), Place{-1, -1});
  int used = 0;
  for (const stbrp_rect& r : rects) {
    if (!r.was_packed) continue;
    places[static_cast<size_t>(r.id)] = {kPadding + r.x, kPadding + r.y};
    used = std::max(used, kPadding + r.y + r.h);
  }
  // Rounds up to a power of two: a single 64 pixel row uses 2 + 64 + 2 = 68, so the height is 128.
  // It cannot pass kMaxAtlasHeight, itself a power of two that bounds `used`.
  int height = 1;
  while (height < used) height *= 2;
  // The pixels are drawn when the atlas is first shown (or read); the layout is known now.
  texture_ = std::make_shared<Texture>(kAtlasWidth, height, [entries, places](Texture& texture) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (places[i].x >= 0) Draw(entries[i], places[i].x, places[i].y, texture);
  });
  texture_->name = "ui/atlas";
  texture_->repeat = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SpriteRecipe& e = entries[i];
    const Place at = places[i].x >= 0 ? places[i] : Place{0, 0};
    auto s = std::make_shared<Sprite>();
    s->name = e.name;
    s->texture = texture_;
    s->x = at.x;
    s->y = at.y;
    s->width = e.width;
    s->height = e.height;
    s->borderLeft = s->borderBottom = s->borderRight = s->borderTop = e.border;
    sprites_[e.name] = s;
  }
}

std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> n;
  for (const auto& [k, v] : sprites_) n.push_back(k);
  return n;
}

namespace {
// Runs during static initialisation but only registers the loader. The atlas is fetched inside it,
// at lookup time, so recipes added meanwhile are included.
[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Sprite>([](const std::string& name, std::string& error) -> std::shared_ptr<Sprite> {
    const SpriteAtlas& atlas = SpriteAtlas::Get();
    if (auto s = atlas.Find(name)) return s;
    std::string known;
    for (const std::string& n : atlas.Names()) known += (known.empty() ? "" : ", ") + n;
    error = "no sprite \"" + name + "\" in the atlas (known: " + known + ")";
    return nullptr;
  });
  return true;
}();
}  // namespace

}  // namespace sd
