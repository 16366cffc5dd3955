/*
 * Checks clip conversion between 16-bit integers and floats, and the registry that builds clips by
 * name from recipe functions.
 */
#include <gtest/gtest.h>

#include "engine/audio/ClipRecipes.h"
#include "engine/core/Log.h"

namespace {

// Full scale is 32768, so 16384 reads as 0.5 and -32768 as -1. Since +32768 does not fit in 16
// bits, 1.0 is written as 32767.
TEST(AudioClip, Pcm16RoundTripsExactlyAndFloatsClampToItsRange) {
  auto clip = sd::AudioClip::FromPcm16(44100, {0, 16384, -32768, 32767});
  EXPECT_FLOAT_EQ(clip->samples()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples()[2], -1.0f);
  EXPECT_NEAR(clip->length(), 4 / 44100.0, 1e-9);
  EXPECT_EQ(clip->ToPcm16(), (std::vector<std::int16_t>{0, 16384, -32768, 32767}));
  sd::AudioClip loud(8000, {1.0f, -1.5f, 2.0f});
  EXPECT_EQ(loud.ToPcm16(), (std::vector<std::int16_t>{32767, -32768, 32767}));
}

TEST(ClipRecipes, MakeNamedClipsAndRefuseASecondRecipeForAName) {
  sd::ClipRecipes::Add("test/ramp", 8000, [] { return std::vector<float>{0.0f, 0.5f, 1.0f}; });
  {
    // The duplicate is reported in the log and dropped: the clip made below still has the first
    // recipe's rate and three samples.
    sd::LogCapture log(sd::LogLevel::Error);
    sd::ClipRecipes::Add("test/ramp", 44100, [] { return std::vector<float>{-1.0f}; });
    EXPECT_TRUE(log.contains("\"test/ramp\" is registered twice")) << testing::PrintToString(log.lines());
  }
  auto clip = sd::ClipRecipes::Make("test/ramp");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "test/ramp");
  EXPECT_EQ(clip->sampleRate(), 8000);
  EXPECT_EQ(clip->samples(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_FALSE(sd::ClipRecipes::Make("test/nothing"));
  const auto names = sd::ClipRecipes::Names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "test/ramp"), names.end());
}

}  // namespace
