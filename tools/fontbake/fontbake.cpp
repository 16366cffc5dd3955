// Bakes the interface font: every glyph of DejaVu Sans (book and bold) the interface draws as a
// signed distance field in one atlas, with the metrics and kerning, into the file Font reads at
// start-up (assets/fonts/interface.font). `make fonts` runs it; the FontBake test fails, saying
// so, when the committed file is not what the fonts and the glyph list give.
//
//   sd-fontbake --out assets/fonts/interface.font [--fonts /usr/share/fonts/truetype/dejavu]
//   sd-fontbake --check assets/fonts/interface.font     exit 1 when the file is stale
#include "engine/ui/FontBake.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  std::string out, check, fonts = "/usr/share/fonts/truetype/dejavu";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--check" || arg == "--fonts") && i + 1 < argc) {
      (arg == "--out" ? out : arg == "--check" ? check : fonts) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s (--out FILE | --check FILE) [--fonts DIR]\n", argv[0]);
      return 2;
    }
  }
  if (out.empty() == check.empty()) {
    std::fprintf(stderr, "%s: give one of --out FILE and --check FILE\n", argv[0]);
    return 2;
  }
  sd::FontData font;
  std::string error;
  if (!sd::BakeFont(fonts, font, error)) {
    std::fprintf(stderr, "sd-fontbake: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes = sd::EncodeFont(font);
  if (!check.empty()) {
    std::ifstream in(check, std::ios::binary);
    const std::vector<std::uint8_t> have{std::istreambuf_iterator<char>(in), {}};
    if (have != bytes) {
      std::fprintf(stderr, "sd-fontbake: %s is not what %s gives: run `make fonts` and commit it\n",
                   check.c_str(), fonts.c_str());
      return 1;
    }
    std::printf("sd-fontbake: %s is up to date (%zu glyphs, %zu kerning pairs, %dx%d atlas)\n", check.c_str(),
                font.glyphs.size(), font.kerning.size(), font.width, font.height);
    return 0;
  }
  const std::string tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "sd-fontbake: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "sd-fontbake: cannot replace %s: %s\n", out.c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("sd-fontbake: %s: %zu glyphs, %zu kerning pairs, %dx%d atlas\n", out.c_str(),
              font.glyphs.size(), font.kerning.size(), font.width, font.height);
  return 0;
}
