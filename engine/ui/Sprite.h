#pragma once
// A picture for the user interface: a rectangle of an atlas texture with its natural size.
//
// By name through the asset cache: the sprites drawn by code into the atlas ("ui/white",
// "ui/round_rect", ... see SpriteAtlas.h; the game adds its own, such as "ui/coin").
#include <memory>

#include "engine/core/Assets.h"
#include "engine/render/Texture.h"

namespace sd {

class Sprite : public Asset {
 public:
  std::shared_ptr<Texture> texture;
  // Pixel rectangle in the texture (from its bottom-left corner).
  int x = 0, y = 0, width = 0, height = 0;
  // Left, bottom, right, top edges kept unscaled when the sprite is stretched (nine-slicing).
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

  // The natural size in canvas units (one unit a pixel).
  Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  // Texture coordinates of the rectangle's corners.
  Vector2 uvMin() const;
  Vector2 uvMax() const;
};

}  // namespace sd
