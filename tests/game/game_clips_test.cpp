/*
 * Makes the game's sound clips by name and measures their samples. The first test walks a table of
 * names and length limits, the second goes through the asset loader with its cache and error text,
 * and the third compares a clip's promised size with the samples it then makes. No test depends on
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/content/GameClips.h"

namespace {

TEST(GameClips, EachIsDeterministicAudibleAndInRange) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {{"sfx/click", 0.02f, 0.3f}, {"sfx/coin", 0.05f, 0.5f},   {"sfx/beep", 0.05f, 0.5f},
               {"sfx/go", 0.1f, 1},        {"sfx/win_jingle", 0.5f, 3}, {"sfx/cheer", 0.5f, 3},
               {"sfx/hurt", 0.1f, 1},      {"sfx/run_steps", 0.2f, 2},  {"music/background", 4, 20},
               {"music/ingame", 4, 20}};
  // A clip added to the game without a row here fails at this count.
  ASSERT_EQ(sd::GameClips::Names().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = sd::GameClips::Make(c.name);
    auto b = sd::GameClips::Make(c.name);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_EQ(a->sampleRate(), 22050);
    EXPECT_GE(a->length(), c.minSeconds);
    EXPECT_LE(a->length(), c.maxSeconds);
    double sum = 0;
    float peak = 0;
    for (float s : a->samples()) {
      sum += s * s;
      peak = std::max(peak, std::abs(s));
    }
    // The root mean square catches a clip that is nearly silent but has one loud sample, which the
    // peak alone would let through.
    EXPECT_GT(std::sqrt(sum / a->sampleCount()), 0.02);
    EXPECT_LE(peak, 1.0f);
  }
}

TEST(GameClips, AreAssetsByNameAndUnknownNamesSayWhatExists) {
  std::string error;
  auto click = sd::Assets::Load<sd::AudioClip>("sfx/click", error);
  ASSERT_TRUE(click) << error;
  EXPECT_EQ(click->name, "sfx/click");
  EXPECT_EQ(sd::Assets::Load<sd::AudioClip>("sfx/click", error), click) << "cached";
  EXPECT_FALSE(sd::Assets::Load<sd::AudioClip>("sfx/clik", error));
  EXPECT_NE(error.find("\"sfx/clik\""), std::string::npos) << error;
  EXPECT_NE(error.find("sfx/click"), std::string::npos) << error;
}

TEST(GameClips, AreAsLongBeforeTheirSamplesAreMadeAsAfter) {
  auto music = sd::GameClips::Make("music/background");
  // Must be read before samples() is called, or the promise would not be tested.
  const size_t promised = music->sampleCount();
  EXPECT_GT(promised, 0u);
  EXPECT_EQ(music->samples().size(), promised);
}

}  // namespace
