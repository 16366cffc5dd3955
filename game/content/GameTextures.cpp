// The game's textures, made by code and registered by name:
//   "tex/finish"   2 × 2 black and white squares, unfiltered: a finish line's chequers
#include "engine/render/Texture.h"

namespace sd {

namespace {

[[maybe_unused]] const bool registered = [] {
  TextureRecipes::Add("tex/finish", [] {
    auto t = textures::Checks(2, 2, 1, Color::white(), Color{0.12f, 0.12f, 0.16f, 1});
    t->filterLinear = false;
    return t;
  });
  return true;
}();

}  // namespace

}  // namespace sd
