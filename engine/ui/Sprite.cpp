/*
 * Converts a sprite's pixel rectangle into texture coordinates by dividing by the texture's size;
 * without a texture of non-zero size the two corners fall back to the full 0..1 range.
 */
#include "engine/ui/Sprite.h"

namespace sd {

Vector2 Sprite::uvMin() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0};
  return {static_cast<float>(x) / static_cast<float>(texture->width()),
          static_cast<float>(y) / static_cast<float>(texture->height())};
}

Vector2 Sprite::uvMax() const {
  if (!texture || texture->width() == 0 || texture->height() == 0) return {1, 1};
  return {static_cast<float>(x + width) / static_cast<float>(texture->width()),
          static_cast<float>(y + height) / static_cast<float>(texture->height())};
}

}  // namespace sd
