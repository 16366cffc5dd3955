#pragma once
// Lays a label out in its rectangle: lines broken at spaces (when the label wraps) and at line
// breaks, each line placed by the label's alignment, glyphs kerned, inline sprites sized to the
// text. Everything is in canvas units from the rectangle's bottom-left corner; text that does not
// fit runs over the rectangle rather than being cut.
#include <memory>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/ui/Text.h"

namespace sd {

struct TextQuad {
  Rect rect;
  // Texture coordinates of the top-left and bottom-right corners.
  Vector2 uvTopLeft{0, 0}, uvBottomRight{0, 0};
  // Null for a glyph (drawn from Font's atlas); else the inline sprite drawn.
  std::shared_ptr<Sprite> sprite;
};

struct TextLayout {
  std::vector<TextQuad> quads;
  int lineCount = 0;
  // The laid-out block (the ink's line boxes), canvas units.
  Rect bounds;
};

TextLayout LayoutText(const Text& text, Vector2 box);

}  // namespace sd
