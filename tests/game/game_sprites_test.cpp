/*
 * Checks that the interface icons exist in the sprite atlas, have the expected size and show the
 * right shape at a few sampled pixels. The atlas is one shared texture, so a pixel is found by
 * adding an offset to the sprite's own corner. Loading by asset name and the text's sprite tag
 * must both lead to the atlas entry.
 */
#include <gtest/gtest.h>

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"

namespace sd {
namespace {

TEST(GameSprites, AreInTheAtlasAndDrawnAsNamed) {
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  const char* names[] = {"ui/coin",       "ui/icon_play",   "ui/icon_pause",      "ui/icon_gear",
                         "ui/icon_lock",  "ui/icon_star",   "ui/icon_arrow_left", "ui/icon_arrow_right",
                         "ui/icon_home",  "ui/icon_crown",  "ui/icon_hand",       "ui/icon_close",
                         "ui/icon_check", "ui/icon_replay", "ui/icon_video",      "ui/icon_sound"};
  for (const char* name : names) {
    auto s = atlas.Find(name);
    // Stops the test, since the size check dereferences the sprite.
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->size(), Vector2(64, 64)) << name;
  }
  // Alpha at points of a sprite given as fractions of its size.
  auto alpha = [&](const char* name, float fx, float fy) {
    // Scaling by size less one keeps 1.0 on the last pixel: across 64 pixels, 0.5 gives 31 and 0.8
    // gives 50.
    auto s = atlas.Find(name);
    return atlas.texture()
        ->GetPixel(s->x + static_cast<int>(fx * (s->width - 1)),
                   s->y + static_cast<int>(fy * (s->height - 1)))
        .a;
  };
  // Pixel (18, 31) lies within the triangle, while (50, 50) on the next line falls outside its
  // slanted edge.
  EXPECT_EQ(alpha("ui/icon_play", 0.3f, 0.5f), 255);
  EXPECT_EQ(alpha("ui/icon_play", 0.8f, 0.8f), 0);
  EXPECT_EQ(alpha("ui/icon_pause", 0.5f, 0.5f), 0);  // the gap between the bars
  EXPECT_EQ(alpha("ui/icon_gear", 0.5f, 0.5f), 0);   // the hole
  std::string error;
  EXPECT_EQ(Assets::Load<Sprite>("ui/coin", error), atlas.Find("ui/coin"));
}

TEST(GameSprites, TheCoinIsTheRichTextsSpriteZero) {
  Text label;
  label.text = "9 <sprite=0>";
  // Run 0 is the plain text "9 ", so the sprite tag is run 1.
  EXPECT_EQ(label.SpriteFor(label.runs()[1]), SpriteAtlas::Get().Find("ui/coin"));
}

}  // namespace
}  // namespace sd
