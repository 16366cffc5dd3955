#pragma once
// What the user interface looks like this frame, as triangles ready for any graphics API. The
// interface module fills it (UiDrawBuilder); the render backend draws it over the world.
//
// Vertices are in screen pixels from the bottom-left corner.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace sd {

class Texture;

enum class UiShade : std::uint8_t {
  Sprite = 0,  // texture colour × vertex colour
  Glyph = 1,   // distance-field glyph from the font atlas
  Box = 2,     // rounded box: uv holds the pixel offset from the box centre
};

struct UiVertex {
  Vector2 position;
  Vector2 uv;
  std::uint8_t color[4];
  // x: UiShade; Glyph: y = edge shift in pixels (positive grows the glyph), z = softness in pixels.
  // Box: y, z = half size in pixels, w = corner radius in pixels.
  float shape[4];
  // Box: x = softness in pixels, y = top-light strength.
  float extra[4];
};

struct UiBatch {
  std::uint32_t firstIndex = 0, indexCount = 0;
  // The sprite texture (the built-in atlas when null).
  std::shared_ptr<const Texture> texture;
  bool clipped = false;
  Rect scissor;  // pixels, when clipped
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

}  // namespace sd
