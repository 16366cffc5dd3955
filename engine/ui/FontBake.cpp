/*
 * Turns two TrueType faces into a FontData, and a FontData into bytes and back. BakeFont first
 * draws a distance field for each glyph, then gathers the kerning, and only then packs the bitmaps
 * into one atlas, because texture coordinates depend on its final height. EncodeFont and
 * DecodeFont walk the same fields in the same order through Writer and Reader, so a change to one
 * needs the same change to the other. BakeFont and DecodeFont clear their output first and may
 * leave it half filled when they return false with an error.
 */
#include "engine/ui/FontBake.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sd {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kMaxAtlasHeight = 1024;
constexpr float kBakeEm = 44;  // atlas texels per em
constexpr int kPadding = 6;    // texels of distance field around every glyph
// The value on the outline. Spread over kPadding texels it falls by 128 / 6, about 21.3, a texel,
// so the field reaches 0 just at the edge of the padding.
constexpr unsigned char kOnEdge = 128;
constexpr char kMagic[8] = {'S', 'D', 'F', 'O', 'N', 'T', '\0', '\1'};

// `info` keeps a pointer into `data`, so the bytes must stay put for as long as the face is
// queried, which in BakeFont lasts until the kerning is read.
struct Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;  // font units → atlas texels
};

// One glyph's distance field before it has a place in the atlas.
struct Bitmap {
  size_t entry = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> texels;
};

class Writer {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Copies the float's bits into an integer so that U32 fixes the byte order, whatever the host's
  // is.
  void F32(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  std::vector<std::uint8_t> bytes;
};

class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& b) : bytes_(b) {}
  bool U32(std::uint32_t& v) {
    // A failed read leaves both `v` and the position unchanged.
    if (at_ + 4 > bytes_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v = 0;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }
  size_t at() const { return at_; }
  void Skip(size_t n) { at_ += n; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  size_t at_ = 0;
};

}  // namespace

// Leaves out the control codes from 127 to 159, which makes 95 + 96 + 14 = 205 characters.
// BakeFont tries every ordered pair of those a face holds, so the kerning work grows with the
// square of this list.
std::vector<char32_t> FontCodePoints() {
  std::vector<char32_t> codes;
  for (char32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (char32_t c = 160; c < 256; ++c) codes.push_back(c);
  for (char32_t c : {0x2026, 0x2022, 0x2190, 0x2192, 0x2605, 0x2713, 0x2014, 0x2013, 0x2018, 0x2019, 0x201C,
                     0x201D, 0x20AC, 0xFFFD})
    codes.push_back(c);
  return codes;
}

bool BakeFont(const std::string& dir, FontData& out, std::string& error) {
  out = {};
  const std::vector<char32_t> codes = FontCodePoints();
  std::vector<Face> faces(2);
  std::vector<Bitmap> bitmaps;
  const std::pair<const char*, FontStyle> files[] = {{"DejaVuSans.ttf", FontStyle::Normal},
                                                     {"DejaVuSans-Bold.ttf", FontStyle::Bold}};
  for (size_t f = 0; f < 2; ++f) {
    auto [file, style] = files[f];
    Face& face = faces[f];
    const std::filesystem::path path = std::filesystem::path(dir) / file;
    std::ifstream in(path, std::ios::binary);
    face.data.assign(std::istreambuf_iterator<char>(in), {});
    if (face.data.empty() ||
        !stbtt_InitFont(&face.info, face.data.data(), stbtt_GetFontOffsetForIndex(face.data.data(), 0))) {
      error = path.string() + " is missing or not a font stb_truetype can read";
      return false;
    }
    // The scale is 44 texels over the font's units per em, so dividing a scaled value by kBakeEm
    // gives ems: at 2048 units per em, 1024 units become 22 texels and then 0.5 em.
    face.scale = stbtt_ScaleForMappingEmToPixels(&face.info, kBakeEm);
    // Line metrics come from the normal face alone; bold text shares them.
    if (style == FontStyle::Normal) {
      int asc = 0, desc = 0, gap = 0;
      stbtt_GetFontVMetrics(&face.info, &asc, &desc, &gap);
      out.ascent = static_cast<float>(asc) * face.scale / kBakeEm;
      out.descent = static_cast<float>(desc) * face.scale / kBakeEm;
      out.lineGap = static_cast<float>(gap) * face.scale / kBakeEm;
    }
    for (char32_t c : codes) {
      const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(c));
      if (index == 0 && c != 0xFFFD) continue;  // not in the font: falls back to '?'
      FontData::Entry e;
      e.code = c;
      e.style = style;
      int adv = 0, lsb = 0;
      stbtt_GetGlyphHMetrics(&face.info, index, &adv, &lsb);
      e.glyph.advance = static_cast<float>(adv) * face.scale / kBakeEm;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kPadding, kOnEdge,
                                             static_cast<float>(kOnEdge) / kPadding, &w, &h, &xoff, &yoff);
      // A space has an advance but no bitmap: its entry is still stored, with `visible` false and
      // no place in the atlas.
      if (sdf && w > 0 && h > 0) {
        e.glyph.visible = true;
        e.glyph.x0 = static_cast<float>(xoff) / kBakeEm;
        e.glyph.x1 = static_cast<float>(xoff + w) / kBakeEm;
        // stb_truetype measures yoff downwards from the baseline to the bitmap's top, while glyph
        // quads have y up. With yoff -38 and h 50, y1 is 38/44 and y0 is -12/44.
        e.glyph.y1 = static_cast<float>(-yoff) / kBakeEm;
        e.glyph.y0 = static_cast<float>(-yoff - h) / kBakeEm;
        // The entry is pushed after this, so the present size is the index it will have; an index
        // stays valid while the vector grows, where a pointer would not.
        bitmaps.push_back({out.glyphs.size(), w, h, std::vector<std::uint8_t>(sdf, sdf + w * h)});
      }
      if (sdf) stbtt_FreeSDF(sdf, nullptr);
      out.glyphs.push_back(e);
    }
  }

  // Every pair that kerns, in either weight.
  for (size_t f = 0; f < 2; ++f)
    for (const FontData::Entry& a : out.glyphs) {
      if (a.style != files[f].second) continue;
      for (const FontData::Entry& b : out.glyphs) {
        if (b.style != a.style) continue;
        const int k =
            stbtt_GetCodepointKernAdvance(&faces[f].info, static_cast<int>(a.code), static_cast<int>(b.code));
        if (k != 0)
          out.kerning.push_back({a.style, a.code, b.code, static_cast<float>(k) * faces[f].scale / kBakeEm});
      }
    }

  // Packed with a texel of clear space between glyphs and around the edge.
  std::vector<stbrp_rect> rects(bitmaps.size());
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    // Each slot is one texel larger than its bitmap, which keeps neighbours apart. The target is
    // one texel short of the atlas and every bitmap is shifted by 1 when copied, which keeps the
    // border clear.
    rects[i].w = bitmaps[i].width + 1;
    rects[i].h = bitmaps[i].height + 1;
  }
  // With at least as many nodes as the target is wide, stb_rect_pack does not run short of them.
  std::vector<stbrp_node> nodes(kAtlasWidth);
  stbrp_context context;
  stbrp_init_target(&context, kAtlasWidth - 1, kMaxAtlasHeight - 1, nodes.data(),
                    static_cast<int>(nodes.size()));
  if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()))) {
    error = "the glyphs do not fit a " + std::to_string(kAtlasWidth) + "x" + std::to_string(kMaxAtlasHeight) +
            " atlas";
    return false;
  }
  int used = 0;
  for (const stbrp_rect& r : rects) used = std::max(used, 1 + r.y + r.h);
  // The rows in use, a power of two for old drivers' sake.
  out.width = kAtlasWidth;
  // Doubles from 64, so 600 used rows give 1024. `used` cannot pass 1 + 1023, so the height stays
  // within kMaxAtlasHeight.
  out.height = 64;
  while (out.height < used) out.height *= 2;
  out.atlas.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (const stbrp_rect& r : rects) {
    const Bitmap& b = bitmaps[static_cast<size_t>(r.id)];
    const int x = 1 + r.x, y = 1 + r.y;
    for (int row = 0; row < b.height; ++row)
      std::copy_n(b.texels.begin() + static_cast<std::ptrdiff_t>(row * b.width), b.width,
                  out.atlas.begin() + static_cast<std::ptrdiff_t>((y + row) * out.width + x));
    // The coordinates span the whole bitmap, padding included, just as the quad from x0 to x1 and
    // y0 to y1 does.
    Glyph& g = out.glyphs[b.entry].glyph;
    g.u0 = static_cast<float>(x) / static_cast<float>(out.width);
    g.u1 = static_cast<float>(x + b.width) / static_cast<float>(out.width);
    g.v0 = static_cast<float>(y) / static_cast<float>(out.height);
    g.v1 = static_cast<float>(y + b.height) / static_cast<float>(out.height);
  }
  out.distanceScale = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
  out.texelsPerEm = kBakeEm;
  return true;
}

std::vector<std::uint8_t> EncodeFont(const FontData& font) {
  Writer w;
  w.bytes.assign(std::begin(kMagic), std::end(kMagic));
  w.U32(static_cast<std::uint32_t>(font.width));
  w.U32(static_cast<std::uint32_t>(font.height));
  for (float f : {font.ascent, font.descent, font.lineGap, font.distanceScale, font.texelsPerEm}) w.F32(f);
  w.U32(static_cast<std::uint32_t>(font.glyphs.size()));
  // A glyph takes 12 words of 4 bytes and a kerning pair 4 words; kGlyphBytes and kKernBytes in
  // DecodeFont must agree with this.
  for (const FontData::Entry& e : font.glyphs) {
    w.U32(e.code);
    w.U32(static_cast<std::uint32_t>(e.style));
    const Glyph& g = e.glyph;
    for (float f : {g.advance, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}) w.F32(f);
    w.U32(g.visible ? 1 : 0);
  }
  w.U32(static_cast<std::uint32_t>(font.kerning.size()));
  for (const FontData::Kern& k : font.kerning) {
    w.U32(static_cast<std::uint32_t>(k.style));
    w.U32(k.first);
    w.U32(k.second);
    w.F32(k.advance);
  }
  w.bytes.insert(w.bytes.end(), font.atlas.begin(), font.atlas.end());
  return w.bytes;
}

bool DecodeFont(const std::vector<std::uint8_t>& bytes, FontData& out, std::string& error) {
  out = {};
  if (bytes.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
    error = "not a baked font (no SDFONT header of this version)";
    return false;
  }
  Reader r(bytes);
  r.Skip(sizeof kMagic);
  std::uint32_t width = 0, height = 0, count = 0;
  if (!r.U32(width) || !r.U32(height) || width == 0 || height == 0 || width > 8192 || height > 8192) {
    error = "the atlas size is missing or out of range";
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  bool ok = r.F32(out.ascent) && r.F32(out.descent) && r.F32(out.lineGap) && r.F32(out.distanceScale) &&
            r.F32(out.texelsPerEm) && r.U32(count);
  constexpr size_t kGlyphBytes = 12 * 4, kKernBytes = 4 * 4;
  // Dividing what is left by the record size bounds the count without overflow and before anything
  // is allocated: with 100 bytes left, at most 2 glyphs pass. It also means the reads in the loop
  // below cannot run out, so their results are not checked.
  if (!ok || count > r.left() / kGlyphBytes) {
    error = "the glyph table is cut short";
    return false;
  }
  out.glyphs.resize(count);
  for (FontData::Entry& e : out.glyphs) {
    std::uint32_t code = 0, style = 0, visible = 0;
    Glyph& g = e.glyph;
    r.U32(code);
    r.U32(style);
    for (float* f : {&g.advance, &g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1}) r.F32(*f);
    r.U32(visible);
    if (style > 1) {
      error = "glyph U+" + std::to_string(code) + " has an unknown style " + std::to_string(style);
      return false;
    }
    e.code = code;
    e.style = static_cast<FontStyle>(style);
    g.visible = visible != 0;
  }
  if (!r.U32(count) || count > r.left() / kKernBytes) {
    error = "the kerning table is cut short";
    return false;
  }
  out.kerning.resize(count);
  for (FontData::Kern& k : out.kerning) {
    std::uint32_t style = 0, a = 0, b = 0;
    r.U32(style);
    r.U32(a);
    r.U32(b);
    r.F32(k.advance);
    // Font shifts the style to the top bit of its kerning key, where a 2 would be lost and the
    // pair would pass for a Normal one.
    if (style > 1) {
      error = "a kerning pair has an unknown style " + std::to_string(style);
      return false;
    }
    k.style = static_cast<FontStyle>(style);
    k.first = a;
    k.second = b;
  }
  const size_t texels = static_cast<size_t>(width) * height;
  // The atlas must fill the rest of the file exactly, so a file with trailing bytes is refused
  // like one cut short. Sides of at most 8192 keep the product within 67,108,864.
  if (r.left() != texels) {
    error = "the atlas holds " + std::to_string(r.left()) + " bytes, not " + std::to_string(texels);
    return false;
  }
  out.atlas.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at()), bytes.end());
  return true;
}

}  // namespace sd
