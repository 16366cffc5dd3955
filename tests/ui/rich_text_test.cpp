/*
 * Checks how a string with inline sprite tags is split into text and sprite runs, how the tags are
 * stripped, and which sprite a label picks for a run. The small helpers build the expected runs.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"

namespace sd {
namespace {

TextRun T(std::string s) { return {TextRun::Kind::Text, std::move(s)}; }
TextRun S(int i) { return {TextRun::Kind::Sprite, "", i}; }
// A sprite given by name has index -1, which no numbered tag in these cases uses.
TextRun Named(std::string n) { return {TextRun::Kind::Sprite, "", -1, std::move(n)}; }

TEST(RichText, ParsesInlineSpriteTags) {
  struct Case {
    std::string in;
    std::vector<TextRun> runs;
  };
  // In "<<sprite=1>>" the first "<" opens no tag, so it stays text and the tag is found at the
  // next one.
  const Case cases[] = {
      {fmt::format("{0} <sprite=0>", 150), {T("150 "), S(0)}},
      {fmt::format("{0} <sprite=0>", 2.5), {T("2.5 "), S(0)}},
      {"<sprite=12>x<sprite index=3>", {S(12), T("x"), S(3)}},
      {"<sprite name=\"coin\"> 5", {Named("coin"), T(" 5")}},
      {"<sprite=0><sprite=1>", {S(0), S(1)}},
      {"", {}},
      {"Race 7", {T("Race 7")}},
      // Not sprite tags: kept as text, whole.
      {"a <b>bold</b>", {T("a <b>bold</b>")}},
      {"<sprite=>", {T("<sprite=>")}},
      {"<sprite=x1>", {T("<sprite=x1>")}},
      {"1 < 2 <sprite=0", {T("1 < 2 <sprite=0")}},
      {"<<sprite=1>>", {T("<"), S(1), T(">")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.in), c.runs) << c.in;
  EXPECT_EQ(StripRichText("150 <sprite=0>"), "150 ");
}

TEST(RichText, LabelDrawsSpritesFromItsSetOrTheCoin) {
  Text label;
  label.text = "9 <sprite=0><sprite=1>";
  const auto runs = label.runs();
  ASSERT_EQ(runs.size(), 3u);
  // Run 0 is the text "9 ", so the sprites are runs 1 and 2.
  EXPECT_EQ(label.SpriteFor(runs[1]), SpriteAtlas::Get().Find("ui/coin"));
  EXPECT_EQ(label.SpriteFor(runs[2]), nullptr);  // no sprite 1 in the default set
  label.sprites = {SpriteAtlas::Get().Find("ui/icon_star"), SpriteAtlas::Get().Find("ui/icon_lock")};
  // The set counts from zero, so sprite 1 is its second entry.
  EXPECT_EQ(label.SpriteFor(runs[2])->name, "ui/icon_lock");
  label.richText = false;
  EXPECT_EQ(label.runs(), (std::vector<TextRun>{T("9 <sprite=0><sprite=1>")}));
}

}  // namespace
}  // namespace sd
