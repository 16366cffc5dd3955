#include <gtest/gtest.h>

#include "engine/core/Reset.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/TextLayout.h"

namespace sd {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshStart();
    ASSERT_TRUE(Font::Get().ok()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    label = World::Get().CreateObject("Label")->AddComponent<Text>();
    label->fontSize = 40;
  }
  void TearDown() override { ResetAll(); }
  Text* label = nullptr;
};

TEST(Utf8, DecodesAndReplacesWhatDoesNotDecode) {
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::u32string{U'A', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(DecodeUtf8("a\xC3"), (std::u32string{U'a', 0xFFFD}));  // cut short at the end
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1z"), (std::u32string{0xFFFD, U'(', 0xFFFD, U'z'}));  // bad continuation
  EXPECT_EQ(DecodeUtf8("\xFF"), std::u32string{0xFFFD});
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidthAndBreaksAtNewlines) {
  label->text = "Congratulations!\nYou win all level, new level comming soon.";
  label->alignment = TextAnchor::UpperLeft;
  const TextLayout wide = LayoutText(*label, {4000, 200});
  EXPECT_EQ(wide.lineCount, 2);
  const TextLayout narrow = LayoutText(*label, {420, 200});
  EXPECT_GE(narrow.lineCount, 4);
  // Glyph quads carry the distance field's margin beyond the ink.
  const float margin = 40 * 8.0f / Font::Get().texelsPerEm();
  for (const TextQuad& q : narrow.quads) {
    EXPECT_GE(q.rect.x, -margin);
    EXPECT_LE(q.rect.xMax(), 420 + margin);
  }
  // Every visible character gets a quad; spaces get none.
  int visible = 0;
  for (char c : label->text) visible += c != ' ' && c != '\n';
  EXPECT_EQ(static_cast<int>(narrow.quads.size()), visible);
  // Without wrapping, only the line break breaks.
  label->wordWrap = false;
  EXPECT_EQ(LayoutText(*label, {420, 200}).lineCount, 2);
  // A word longer than the line stays whole on a line of its own.
  label->wordWrap = true;
  label->text = "a Supercalifragilistic b";
  const TextLayout longWord = LayoutText(*label, {150, 200});
  EXPECT_EQ(longWord.lineCount, 3);
  label->text = "";
  EXPECT_EQ(LayoutText(*label, {150, 200}).quads.size(), 0u);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  label->text = "Round 1";
  const Vector2 box{600, 300};
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0},
                        {TextAnchor::MiddleRight, 2, 1}, {TextAnchor::MiddleCenter, 1, 1},
                        {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerRight, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    label->alignment = c.anchor;
    const Rect b = LayoutText(*label, box).bounds;
    const float x[3] = {b.x, b.x + b.width / 2, b.xMax()}, wantX[3] = {0, box.x / 2, box.x};
    const float y[3] = {b.yMax(), b.y + b.height / 2, b.y}, wantY[3] = {box.y, box.y / 2, 0};
    EXPECT_NEAR(x[c.column], wantX[c.column], 1);
    EXPECT_NEAR(y[c.row], wantY[c.row], 1);
    EXPECT_NEAR(b.height, 40 * (Font::Get().ascent() - Font::Get().descent()), 0.5);
  }
}

TEST_F(TextLayoutTest, TheCoinTagDrawsTheCoinSpriteInlineAtTextSize) {
  label->text = "150 <sprite=0>";
  const TextLayout l = LayoutText(*label, {600, 100});
  ASSERT_EQ(l.quads.size(), 4u);  // "1", "5", "0", the coin
  const TextQuad& coin = l.quads.back();
  ASSERT_TRUE(coin.sprite);
  EXPECT_EQ(coin.sprite->name, "ui/coin");
  EXPECT_NEAR(coin.rect.height, 40, 0.5);
  EXPECT_GT(coin.rect.x, l.quads[2].rect.xMax());  // after the number, past the space
  // Text only, the tag is plain text.
  label->richText = false;
  EXPECT_GT(LayoutText(*label, {600, 100}).quads.size(), 10u);
  // A glyph the font lacks falls back to '?' instead of vanishing.
  label->richText = true;
  label->text = "\xE4\xB8\xAD";  // a CJK character
  EXPECT_EQ(LayoutText(*label, {600, 100}).quads.size(), 1u);
}

}  // namespace
}  // namespace sd
