/*
 * Turns a label into positioned quads in three steps. The runs are first flattened into a list of
 * items, one for each character or sprite; the items are then grouped into lines by measuring
 * whole words; finally each line is placed by the alignment and its visible items become quads.
 * Measuring and placing use the same advance function, so a line's width agrees with where its
 * items land.
 */
#include "engine/ui/TextLayout.h"

namespace sd {

namespace {

struct Item {
  char32_t code = 0;  // 0 for a sprite
  std::shared_ptr<Sprite> sprite;
  bool space() const { return code == ' ' || code == '\t'; }
  bool newline() const { return code == '\n'; }
};

// In font sizes relative to the baseline: a sprite is 0.86 + 0.14 = 1 font size high, with the gap
// on each side. At size 36 a square sprite advances 36 + 2 * 1.8 = 39.6.
constexpr float kSpriteTop = 0.86f, kSpriteBottom = -0.14f, kSpriteGap = 0.05f;

}  // namespace

TextLayout LayoutText(const Text& text, Vector2 box) {
  TextLayout out;
  const Font& font = Font::Get();
  const float size = static_cast<float>(text.fontSize);
  if (size <= 0) return out;

  std::vector<Item> items;
  for (const TextRun& run : text.runs()) {
    if (run.kind == TextRun::Kind::Sprite) {
      // A sprite that cannot be found takes no room in the line.
      if (auto s = text.SpriteFor(run)) items.push_back({0, s});
      continue;
    }
    for (char32_t c : DecodeUtf8(run.text))
      if (c != '\r') items.push_back({c, nullptr});
  }

  auto advance = [&](size_t i) -> float {
    const Item& it = items[i];
    if (it.sprite) {
      const float h = (kSpriteTop - kSpriteBottom) * size;
      const float aspect =
          it.sprite->height > 0 ? static_cast<float>(it.sprite->width) / it.sprite->height : 1;
      return h * aspect + kSpriteGap * size * 2;
    }
    float a = font.glyph(it.code, text.fontStyle).advance * size;
    // Kerning applies only between two characters of the same line; sprites have code 0 and are
    // left out.
    if (i + 1 < items.size() && items[i + 1].code && !items[i + 1].newline())
      a += font.kerning(it.code, items[i + 1].code, text.fontStyle) * size;
    return a;
  };

  // Lines as ranges of items, trailing spaces left out.
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  size_t lineBegin = 0;
  float lineWidth = 0;
  size_t i = 0;
  // Closes the line at `end`, taking the advance of each trailing space off the width so that
  // centred and right-aligned lines ignore them.
  auto finish = [&](size_t end) {
    size_t e = end;
    float w = lineWidth;
    while (e > lineBegin && items[e - 1].space()) w -= advance(--e);
    lines.push_back({lineBegin, e, w});
  };
  while (i < items.size()) {
    if (items[i].newline()) {
      finish(i);
      lineBegin = ++i;
      lineWidth = 0;
      continue;
    }
    // The next word (or run of spaces) as one piece. A wrap breaks before a word, so the spaces
    // before it end the line above and are trimmed there.
    size_t j = i;
    float w = 0;
    const bool spaces = items[i].space();
    while (j < items.size() && !items[j].newline() && items[j].space() == spaces) w += advance(j++);
    // Asking for lineWidth > 0 keeps a word wider than the box whole on its line instead of
    // breaking forever before it. The 0.01 absorbs rounding when the text just fits.
    if (!spaces && text.wordWrap && lineWidth > 0 && lineWidth + w > box.x + 0.01f) {
      finish(i);
      lineBegin = i;
      lineWidth = 0;
    }
    lineWidth += w;
    i = j;
  }
  // The last line has no break after it. Text ending in a line break therefore counts an empty
  // last line.
  finish(items.size());
  if (items.empty()) lines.clear();
  out.lineCount = static_cast<int>(lines.size());
  if (lines.empty()) return out;

  const float lineHeight = font.lineHeight() * size;
  const float blockHeight =
      static_cast<float>(lines.size() - 1) * lineHeight + (font.ascent() - font.descent()) * size;
  const int a = static_cast<int>(text.alignment);
  // Relies on the order of TextAnchor: MiddleRight is 5, so column 2 and row 1.
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  // `top` is the block's upper edge, with y up. For a box 100 high and a block of 60 it is 100, 80
  // or 60 for upper, middle and lower.
  float top = box.y;
  if (row == 1) top = (box.y + blockHeight) * 0.5f;
  if (row == 2) top = blockHeight;
  float minX = box.x, maxX = 0;

  float baseline = top - font.ascent() * size;
  for (const Line& line : lines) {
    float x = column == 0 ? 0 : column == 1 ? (box.x - line.width) * 0.5f : box.x - line.width;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + line.width);
    for (size_t k = line.begin; k < line.end; ++k) {
      const Item& it = items[k];
      const float adv = advance(k);
      if (it.sprite) {
        const float h = (kSpriteTop - kSpriteBottom) * size;
        const float w = adv - kSpriteGap * size * 2;
        TextQuad q;
        q.rect = {x + kSpriteGap * size, baseline + kSpriteBottom * size, w, h};
        const Vector2 lo = it.sprite->uvMin(), hi = it.sprite->uvMax();
        // uvMin is the bottom-left corner but the quad wants the top-left, so the v values change
        // places.
        q.uvTopLeft = {lo.x, hi.y};
        q.uvBottomRight = {hi.x, lo.y};
        q.sprite = it.sprite;
        out.quads.push_back(q);
      } else {
        const Glyph& g = font.glyph(it.code, text.fontStyle);
        if (g.visible && !it.space()) {
          TextQuad q;
          q.rect = {x + g.x0 * size, baseline + g.y0 * size, (g.x1 - g.x0) * size, (g.y1 - g.y0) * size};
          q.uvTopLeft = {g.u0, g.v0};
          q.uvBottomRight = {g.u1, g.v1};
          out.quads.push_back(q);
        }
      }
      x += adv;
    }
    baseline -= lineHeight;
  }
  out.bounds = {minX, top - blockHeight, std::max(0.0f, maxX - minX), blockHeight};
  return out;
}

}  // namespace sd
