#pragma once
// The interface typeface, DejaVu Sans in its book and bold weights, as signed-distance glyphs:
// one atlas holds every glyph once, and text drawn from it stays crisp at any size.
//
// Metrics are in em units (multiply by the font size). The atlas is one byte a texel, row 0
// first; a texel reads 128 on a glyph's outline, more inside, less outside, falling by
// `distanceScale()` per atlas texel away from the outline.
//
// The glyphs come baked (assets/fonts/interface.font, written by `make fonts` from the system's
// DejaVu fonts): start-up reads them, it draws none. Without the file text is not drawn, and one
// error says so.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sd {

enum class FontStyle { Normal, Bold };

struct Glyph {
  float advance = 0;
  // The glyph's quad relative to the pen on the baseline, y up, em units.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Texture coordinates of the quad's corners (u0, v0 at x0, y1: the top left).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool visible = false;
};

class Font {
 public:
  static Font& Get();
  ~Font();

  bool ok() const { return ok_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  // The glyph for a code point; a missing one gives the glyph of '?'.
  const Glyph& glyph(char32_t c, FontStyle style) const;
  // Whether the atlas holds the code point's own glyph (in both weights).
  bool Has(char32_t c) const;
  float kerning(char32_t a, char32_t b, FontStyle style) const;

  int atlasWidth() const { return width_; }
  int atlasHeight() const { return height_; }
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }
  // Distance-field value per atlas texel of distance from the outline.
  float distanceScale() const { return distanceScale_; }
  // Atlas texels per em.
  float texelsPerEm() const { return texelsPerEm_; }

  // Where the baked font is read from.
  static std::string Path();

 private:
  Font();

  bool ok_ = false;
  float ascent_ = 0.93f, descent_ = -0.24f, lineGap_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> atlas_;
  float distanceScale_ = 1, texelsPerEm_ = 1;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<std::uint64_t, float> kerning_;
  Glyph missing_;
};

// Code points of a UTF-8 text; bytes that do not decode stand as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace sd
