#pragma once
// The interface font as data: every glyph's metrics, the kerning between them and the
// signed-distance atlas, made once from DejaVu Sans (book and bold) by the font baker
// (tools/fontbake, `make fonts`) and read by Font at start-up, so no run draws a glyph.
//
// The file (assets/fonts/interface.font) is little-endian: the magic "SDFONT\0\1", the atlas
// size and the metrics, the glyphs, the kerning pairs that are not zero, then the atlas texels,
// row 0 first.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Font.h"

namespace sd {

struct FontData {
  float ascent = 0, descent = 0, lineGap = 0;
  float distanceScale = 1, texelsPerEm = 1;
  int width = 0, height = 0;
  std::vector<std::uint8_t> atlas;
  struct Entry {
    char32_t code = 0;
    FontStyle style = FontStyle::Normal;
    Glyph glyph;
  };
  std::vector<Entry> glyphs;
  struct Kern {
    FontStyle style = FontStyle::Normal;
    char32_t first = 0, second = 0;
    float advance = 0;  // em units
  };
  std::vector<Kern> kerning;
};

// The characters the interface draws (Latin-1, dashes, quotes, arrows and a few symbols). A text
// with others shows '?': add them here and run `make fonts`.
std::vector<char32_t> FontCodePoints();

// Bakes the font from DejaVuSans.ttf and DejaVuSans-Bold.ttf in `dir`.
bool BakeFont(const std::string& dir, FontData& out, std::string& error);

std::vector<std::uint8_t> EncodeFont(const FontData& font);
// False, with what is wrong, for bytes that are not a whole font file.
bool DecodeFont(const std::vector<std::uint8_t>& bytes, FontData& out, std::string& error);

}  // namespace sd
