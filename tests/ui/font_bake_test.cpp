// The baked interface font: the committed file is what the baker makes from the fonts, it holds
// every character the game's content shows, and a damaged file is refused with what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/ui/Font.h"
#include "engine/ui/FontBake.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that can't be opened gives an empty vector rather than
// an error, so callers have to catch that through a size check, a comparison or a failed decode.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const fs::path kCommitted = fs::path(SD_SOURCE_DIR) / "assets/fonts/interface.font";

TEST(FontBake, TheCommittedFontIsWhatTheBakerMakes) {
  sd::FontData baked;
  std::string error;
  // Needs the DejaVu fonts installed in this directory. Without them the test stops here, as there
  // is nothing to compare the committed file with.
  ASSERT_TRUE(sd::BakeFont("/usr/share/fonts/truetype/dejavu", baked, error)) << error;
  EXPECT_TRUE(sd::EncodeFont(baked) == ReadBytes(kCommitted))
      << kCommitted << " is stale: run `make fonts` and commit it";

  // What the game draws with is that file.
  const sd::Font& font = sd::Font::Get();
  ASSERT_TRUE(font.ok());
  EXPECT_EQ(font.atlasWidth(), baked.width);
  EXPECT_EQ(font.atlasHeight(), baked.height);
  const sd::Glyph& a = font.glyph('A', sd::FontStyle::Bold);
  EXPECT_TRUE(a.visible);
  EXPECT_GT(a.advance, 0.5f);
  EXPECT_LT(font.kerning('A', 'V', sd::FontStyle::Normal), 0.0f) << "DejaVu Sans kerns A and V";
  EXPECT_EQ(font.kerning('o', 'o', sd::FontStyle::Normal), 0.0f);
}

TEST(FontBake, GlyphsDoNotOverlapInTheAtlas) {
  sd::FontData baked;
  std::string error;
  ASSERT_TRUE(sd::DecodeFont(ReadBytes(kCommitted), baked, error)) << error;
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (const auto& e : baked.glyphs) {
    if (!e.glyph.visible) continue;
    const auto& g = e.glyph;
    // Texture coordinates are fractions of the atlas, so scaling by its size gives texels. Adding
    // 0.5 before the cast rounds to the nearest one: an edge at 9.9999 becomes 10, where plain
    // truncation would give 9.
    boxes.push_back({static_cast<int>(g.u0 * static_cast<float>(baked.width) + 0.5f),
                     static_cast<int>(g.v0 * static_cast<float>(baked.height) + 0.5f),
                     static_cast<int>(g.u1 * static_cast<float>(baked.width) + 0.5f),
                     static_cast<int>(g.v1 * static_cast<float>(baked.height) + 0.5f)});
  }
  // Without a minimum count, an atlas with few or no visible glyphs would pass the pair checks
  // below.
  ASSERT_GT(boxes.size(), 300u);
  // A texel of clear space around every glyph keeps its neighbours out of its filtered edge.
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    ASSERT_TRUE(a.x0 >= 1 && a.y0 >= 1 && a.x1 < baked.width && a.y1 < baked.height);
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& b = boxes[j];
      // The comparisons are strict, so boxes that merely share an edge count as touching: with
      // a.x1 at 20, b.x0 at 20 fails and 21 passes. A gap along one axis is enough.
      const bool apart = a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
      ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " touch";
    }
  }
}

// A text in the content with a character the font lacks would show '?'.
TEST(FontBake, EveryCharacterOfTheContentIsInTheFont) {
  std::vector<char32_t> codes = sd::FontCodePoints();
  // The binary search below needs the codes in ascending order.
  std::sort(codes.begin(), codes.end());
  std::set<std::string> missing;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SD_SOURCE_DIR) / "assets")) {
    if (entry.path().extension() != ".json") continue;
    const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
    // The raw text is checked, so keys and punctuation must be in the font as well as the strings.
    for (char32_t c : sd::DecodeUtf8(std::string(bytes.begin(), bytes.end()))) {
      // Codes below 32 are control characters, such as the line breaks and tabs that lay out the
      // JSON.
      if (c < 32 || std::binary_search(codes.begin(), codes.end(), c)) continue;
      missing.insert("U+" + std::to_string(static_cast<unsigned>(c)) + " in " +
                     fs::relative(entry.path(), SD_SOURCE_DIR).string());
    }
  }
  // The message is built only on failure, so begin() is not dereferenced when the set is empty.
  EXPECT_TRUE(missing.empty())
      << "add these to FontCodePoints (engine/ui/FontBake.cpp) and run `make fonts`: " << *missing.begin();
}

TEST(FontBake, ADamagedFileIsRefusedWithWhatIsWrong) {
  const std::vector<std::uint8_t> good = ReadBytes(kCommitted);
  // Keeps the fixed offsets below, up to byte 200, inside the file.
  ASSERT_GT(good.size(), 1000u);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  std::vector<std::uint8_t> magic = good;
  magic[7] = 9;
  std::vector<std::uint8_t> huge = good;
  huge[8] = huge[9] = huge[10] = 0xFF;  // width
  const std::vector<Case> cases = {
      {"empty", {}, "not a baked font"},
      {"another version", magic, "not a baked font"},
      {"an atlas size out of range", huge, "atlas size"},
      {"cut in the glyphs", std::vector<std::uint8_t>(good.begin(), good.begin() + 200), "glyph table"},
      {"cut in the atlas", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "the atlas holds"},
      {"bytes after the atlas",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "the atlas holds"},
  };
  for (const Case& c : cases) {
    sd::FontData out;
    std::string error;
    EXPECT_FALSE(sd::DecodeFont(c.bytes, out, error)) << c.what;
    // Only a fragment has to match, so the rest of the message may carry details.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  sd::FontData out;
  std::string error;
  // The undamaged bytes must decode, which shows that the refusals above come from the damage.
  EXPECT_TRUE(sd::DecodeFont(good, out, error)) << error;
}

}  // namespace
