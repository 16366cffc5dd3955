/*
 * Loads the baked font the first time Get() is called and answers glyph and kerning lookups from
 * it. The constructor reads the whole file, has DecodeFont unpack it, then fills two hash maps
 * whose 64-bit keys pack the style with the code points. If reading or decoding fails, ok() stays
 * false and the maps stay empty, and lookups still work, giving an invisible glyph and zero
 * kerning.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/FontBake.h"

namespace sd {

namespace {

std::uint64_t Key(char32_t c, FontStyle s) { return (static_cast<std::uint64_t>(s) << 32) | c; }
// The style takes bit 63, `a` starts at bit 32 and `b` fills the low half; code points need at
// most 21 bits, so the parts cannot overlap.
std::uint64_t PairKey(char32_t a, char32_t b, FontStyle s) {
  return (static_cast<std::uint64_t>(s) << 63) | (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = 0;
    char32_t c = b;
    if (b >= 0x80) {
      if ((b >> 5) == 6)
        n = 1, c = b & 0x1F;
      else if ((b >> 4) == 14)
        n = 2, c = b & 0x0F;
      else if ((b >> 3) == 30)
        n = 3, c = b & 0x07;
      else
        n = -1;
    }
    // The last byte of the sequence sits at i + n, so a sequence cut off by the end of the text is
    // refused before it is read. For C3 A9, n is 1 and c starts as 3; the second byte makes it (3
    // << 6) | 0x29 = 0xE9.
    bool good = n >= 0 && i + static_cast<size_t>(n) < s.size();
    for (int k = 1; good && k <= n; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      good = (cb >> 6) == 2;
      c = (c << 6) | (cb & 0x3F);
    }
    if (!good) {
      out.push_back(0xFFFD);
      // Only one byte is given up, so valid text right after a broken sequence survives.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

Font::~Font() = default;

Font& Font::Get() {
  static Font font;
  return font;
}

std::string Font::Path() { return Assets::PathOf("fonts/interface.font"); }

Font::Font() {
  const std::string path = Path();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes;
  if (in) {
    bytes.resize(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  FontData data;
  std::string error;
  if (!in) {
    Log::Error("font: {} is missing (make fonts writes it); text is not drawn", path);
    return;
  }
  if (!DecodeFont(bytes, data, error)) {
    Log::Error("font: {}: {} (make fonts writes it afresh); text is not drawn", path, error);
    return;
  }
  ascent_ = data.ascent;
  descent_ = data.descent;
  lineGap_ = data.lineGap;
  distanceScale_ = data.distanceScale;
  texelsPerEm_ = data.texelsPerEm;
  width_ = data.width;
  height_ = data.height;
  atlas_ = std::move(data.atlas);
  glyphs_.reserve(data.glyphs.size());
  for (const FontData::Entry& e : data.glyphs) glyphs_[Key(e.code, e.style)] = e.glyph;
  kerning_.reserve(data.kerning.size());
  for (const FontData::Kern& k : data.kerning) kerning_[PairKey(k.first, k.second, k.style)] = k.advance;
  // Taken after the glyph map is filled: it is the last resort for a style without a '?' of its
  // own.
  missing_ = glyph('?', FontStyle::Normal);
  ok_ = true;
}

const Glyph& Font::glyph(char32_t c, FontStyle style) const {
  if (auto it = glyphs_.find(Key(c, style)); it != glyphs_.end()) return it->second;
  if (auto it = glyphs_.find(Key('?', style)); it != glyphs_.end()) return it->second;
  return missing_;
}

bool Font::Has(char32_t c) const {
  return glyphs_.count(Key(c, FontStyle::Normal)) > 0 && glyphs_.count(Key(c, FontStyle::Bold)) > 0;
}

float Font::kerning(char32_t a, char32_t b, FontStyle style) const {
  auto it = kerning_.find(PairKey(a, b, style));
  return it == kerning_.end() ? 0.0f : it->second;
}

}  // namespace sd
