/*
 * Checks the game's built-in sounds as made by name and as loaded through the asset store, and the
 * clip type beneath them. Samples are compared and measured directly, so no output or world is
 * needed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/GameClips.h"

namespace {

TEST(GameClips, EachIsDeterministicAudibleAndInRange) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {{"sfx/click", 0.02f, 0.3f},
               {"sfx/hurt", 0.1f, 1},
               {"sfx/run_steps", 0.2f, 2},
               {"music/background", 4, 20},
               {"music/ingame", 4, 20}};
  // Holds the table to the full set of clips: one added without a row here fails the test.
  ASSERT_EQ(sd::GameClips::Names().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made twice separately, then compared sample for sample, so any randomness in making a clip
    // must be repeatable.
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
    // A silent or nearly silent clip fails here; the peak limit then rules out samples beyond full
    // scale.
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
  // The misspelt name does not contain "sfx/click", so this match must come from the existing
  // names given in the message.
  EXPECT_NE(error.find("sfx/click"), std::string::npos) << error;
}

TEST(AudioClip, Pcm16RoundTripsExactlyAndFloatsClampToItsRange) {
  auto clip = sd::AudioClip::FromPcm16(44100, {0, 16384, -32768, 32767});
  EXPECT_FLOAT_EQ(clip->samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples()[2], -1.0f);
  EXPECT_NEAR(clip->length(), 4 / 44100.0, 1e-9);
  EXPECT_EQ(clip->ToPcm16(), (std::vector<std::int16_t>{0, 16384, -32768, 32767}));
  sd::AudioClip loud(8000, {1.0f, -1.5f, 2.0f});
  EXPECT_EQ(loud.ToPcm16(), (std::vector<std::int16_t>{32767, -32768, 32767}));
}

TEST(AudioClip, AMadeClipKnowsItsLengthAndIsRenderedOnceWhenItsSamplesAreFirstAsked) {
  int renders = 0;
  // The buffer arrives zeroed and sized to the promised 250 samples, which is 0.25 s at 1000 Hz;
  // length and count are known without running the function.
  sd::AudioClip clip(1000, 250, [&](std::vector<float>& out) {
    ++renders;
    ASSERT_EQ(out.size(), 250u);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    out[10] = 0.5f;
  });
  EXPECT_EQ(clip.sampleCount(), 250u);
  EXPECT_FLOAT_EQ(clip.length(), 0.25f);
  EXPECT_EQ(renders, 0);
  EXPECT_FLOAT_EQ(clip.samples()[10], 0.5f);
  EXPECT_EQ(clip.ToPcm16()[10], 16384);
  EXPECT_EQ(renders, 1);
  // A game clip is as long before and after its samples are made.
  auto music = sd::GameClips::Make("music/background");
  const size_t promised = music->sampleCount();
  EXPECT_EQ(music->samples().size(), promised);
}

}  // namespace
