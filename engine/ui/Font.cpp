#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/TextTable.h"

namespace sd {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr float kBakeEm = 44;  // atlas texels per em
constexpr int kPadding = 6;    // texels of distance field around every glyph
constexpr unsigned char kOnEdge = 128;

std::uint64_t Key(char32_t c, FontStyle s) { return (static_cast<std::uint64_t>(s) << 32) | c; }

std::vector<char32_t> CodePoints() {
  std::vector<char32_t> codes;
  for (char32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (char32_t c = 160; c < 256; ++c) codes.push_back(c);
  for (char32_t c : {0x2026, 0x2022, 0x2190, 0x2192, 0x2605, 0x2713, 0x2014, 0x2013, 0x2018, 0x2019, 0x201C,
                     0x201D, 0x20AC, 0xFFFD})
    codes.push_back(c);
  // Whatever else the display-text tables hold: a translation brings its own letters.
  for (char32_t c : TextTable::Characters())
    if (std::find(codes.begin(), codes.end(), c) == codes.end() && c >= 32) codes.push_back(c);
  return codes;
}

std::string FindFontDir() {
  namespace fs = std::filesystem;
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("SD_FONT_DIR"); env && *env) dirs.push_back(env);
  dirs.push_back(Assets::PathOf("fonts"));
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  for (const std::string& d : dirs) {
    std::error_code ec;
    if (fs::exists(fs::path(d) / "DejaVuSans.ttf", ec) && fs::exists(fs::path(d) / "DejaVuSans-Bold.ttf", ec))
      return d;
  }
  return {};
}

}  // namespace

struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;  // font units → atlas texels
};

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
    bool good = n >= 0 && i + static_cast<size_t>(n) < s.size();
    for (int k = 1; good && k <= n; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      good = (cb >> 6) == 2;
      c = (c << 6) | (cb & 0x3F);
    }
    if (!good) {
      out.push_back(0xFFFD);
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

Font::Font() {
  dir_ = FindFontDir();
  if (dir_.empty()) {
    Log::Error(
        "font: DejaVuSans.ttf and DejaVuSans-Bold.ttf not found (looked in $SD_FONT_DIR, {}, "
        "/usr/share/fonts/truetype/dejavu); text is not drawn",
        Assets::PathOf("fonts"));
    return;
  }
  const std::vector<char32_t> codes = CodePoints();
  int x = 1, y = 1, shelf = 0;
  atlas_.assign(static_cast<size_t>(kAtlasWidth) * 1024, 0);
  width_ = kAtlasWidth;
  height_ = 1024;
  bool all = true;
  for (auto [file, style] :
       {std::pair{"DejaVuSans.ttf", FontStyle::Normal}, {"DejaVuSans-Bold.ttf", FontStyle::Bold}}) {
    faces_.push_back(std::make_unique<Face>());
    Face* face = faces_.back().get();
    std::ifstream in(std::filesystem::path(dir_) / file, std::ios::binary);
    face->data.assign(std::istreambuf_iterator<char>(in), {});
    if (face->data.empty() ||
        !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
      Log::Error("font: {}/{} is not a font stb_truetype can read; text is not drawn", dir_, file);
      all = false;
      break;
    }
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakeEm);
    if (style == FontStyle::Normal) {
      int asc = 0, desc = 0, gap = 0;
      stbtt_GetFontVMetrics(&face->info, &asc, &desc, &gap);
      ascent_ = static_cast<float>(asc) * face->scale / kBakeEm;
      descent_ = static_cast<float>(desc) * face->scale / kBakeEm;
      lineGap_ = static_cast<float>(gap) * face->scale / kBakeEm;
    }
    if (!Bake(*face, style, codes, x, y, shelf)) {
      all = false;
      break;
    }
  }
  if (!all) {
    atlas_.clear();
    return;
  }
  // Trim the atlas to the rows in use (a power of two, for old drivers' sake).
  int h = 64;
  while (h < y + shelf + 1) h *= 2;
  height_ = std::min(h, 1024);
  atlas_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (auto& [k, g] : glyphs_) {
    g.v0 = g.v0 * 1024.0f / static_cast<float>(height_);
    g.v1 = g.v1 * 1024.0f / static_cast<float>(height_);
  }
  distanceScale_ = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
  texelsPerEm_ = kBakeEm;
  missing_ = glyph('?', FontStyle::Normal);
  ok_ = true;
}

bool Font::Bake(Face& face, FontStyle style, const std::vector<char32_t>& codes, int& x, int& y, int& shelf) {
  for (char32_t c : codes) {
    Glyph g;
    int adv = 0, lsb = 0;
    const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(c));
    if (index == 0 && c != 0xFFFD) continue;  // not in the font: falls back to '?'
    stbtt_GetGlyphHMetrics(&face.info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * face.scale / kBakeEm;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kPadding, kOnEdge,
                                           static_cast<float>(kOnEdge) / kPadding, &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0) {
      if (x + w + 1 > width_) {
        x = 1;
        y += shelf + 1;
        shelf = 0;
      }
      if (y + h + 1 > 1024) {
        stbtt_FreeSDF(sdf, nullptr);
        Log::Error("font: the glyph atlas is full");
        return false;
      }
      for (int r = 0; r < h; ++r)
        std::copy(sdf + r * w, sdf + r * w + w,
                  atlas_.begin() + static_cast<std::ptrdiff_t>((y + r) * width_ + x));
      g.visible = true;
      g.x0 = static_cast<float>(xoff) / kBakeEm;
      g.x1 = static_cast<float>(xoff + w) / kBakeEm;
      g.y1 = static_cast<float>(-yoff) / kBakeEm;
      g.y0 = static_cast<float>(-yoff - h) / kBakeEm;
      g.u0 = static_cast<float>(x) / static_cast<float>(width_);
      g.u1 = static_cast<float>(x + w) / static_cast<float>(width_);
      g.v0 = static_cast<float>(y) / 1024.0f;
      g.v1 = static_cast<float>(y + h) / 1024.0f;
      x += w + 1;
      shelf = std::max(shelf, h);
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    glyphs_[Key(c, style)] = g;
  }
  return true;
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
  const size_t i = style == FontStyle::Bold ? 1 : 0;
  if (!ok_ || i >= faces_.size()) return 0;
  const Face& f = *faces_[i];
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(a), static_cast<int>(b))) *
         f.scale / kBakeEm;
}

}  // namespace sd
