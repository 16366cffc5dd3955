// The player's own records: the daily reward's streak over set days, best times that the store
// holds damaged, and ghosts: their text form, their replay between samples, and the room thirty
// levels' ghosts take in a browser's local storage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/device/DateText.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/race/GhostTrack.h"
#include "game/race/RaceRecord.h"
#include "game/services/DailyReward.h"
#include "game/services/DataCache.h"
#include "game/services/RecordBook.h"
#include "tests/support/Today.h"

namespace {

using sd::PlayerPrefs;

class Records : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>()); }
  void TearDown() override {
    sd::SetTodayOverride(std::nullopt);
    PlayerPrefs::SetBackend(nullptr);
  }
  static void SetToday(int year, int month, int day) { sdtest::SetToday(year, month, day); }
};

// Launches on set days, each claiming what the home view offers: the coins paid and the day of
// the streak. Across a month's end, a missed day, and a clock set back and forward again.
TEST_F(Records, TheDailyRewardGrowsOverAStreakAndNoDayPaysTwice) {
  struct Launch {
    int y, m, d;
    int coins;   // what a claim pays (0: nothing offered)
    int streak;  // the day of the streak the offer shows (0: none)
  };
  const Launch launches[] = {
      {2027, 1, 28, 50, 1},  {2027, 1, 28, 0, 0},  // a second launch the same day: nothing
      {2027, 1, 29, 75, 2},  {2027, 1, 30, 100, 3}, {2027, 1, 31, 150, 4},
      {2027, 2, 1, 200, 5},                                               // over the month's end
      {2027, 2, 2, 250, 6},  {2027, 2, 3, 400, 7},  {2027, 2, 4, 50, 8},  // a week done: again from 50
      {2027, 2, 5, 75, 9},   {2027, 2, 7, 50, 1},  // 6 February missed: the streak starts over
      {2027, 2, 3, 0, 0},    {2027, 2, 7, 0, 0},   // the clock set back, then to the day claimed: nothing
      {2027, 2, 8, 75, 2},                         // the next day goes on with the streak
      {2027, 12, 31, 50, 1}, {2028, 1, 1, 75, 2},  // over a year's end
  };
  int coins = 0;
  for (const Launch& l : launches) {
    SCOPED_TRACE(::testing::Message() << l.y << "-" << l.m << "-" << l.d);
    SetToday(l.y, l.m, l.d);
    const auto offer = DailyReward::Today();
    EXPECT_EQ(offer ? offer->streak : 0, l.streak);
    EXPECT_EQ(DailyReward::Claim(), l.coins);
    coins += l.coins;
    EXPECT_EQ(DataCache::NumCoin(), coins);
    EXPECT_FALSE(DailyReward::Today()) << "claimed: nothing more today";
  }
}

TEST_F(Records, TheDailyRewardReadsTheDayOfTheDailyVideoLimit) {
  SetToday(2030, 7, 14);
  EXPECT_EQ(sd::TodayNumber(), sd::DayNumberFor([] {
              std::tm d{};
              d.tm_year = 130;
              d.tm_mon = 6;
              d.tm_mday = 14;
              return d;
            }()));
  DailyReward::Claim();
  EXPECT_EQ(PlayerPrefs::GetInt("DailyDay"), sd::TodayNumber());
  EXPECT_EQ(PlayerPrefs::GetInt("DailyStreak"), 1);
}

TEST_F(Records, ABestTimeThatIsNotAPositiveTimeCountsAsNone) {
  EXPECT_FALSE(RecordBook::BestTime(3, 2));
  RecordBook::StoreBest(3, 2, 41.25f, "");
  EXPECT_EQ(PlayerPrefs::GetFloat("BestTime3_2"), 41.25f);
  EXPECT_EQ(RecordBook::BestTime(3, 2), 41.25f);
  EXPECT_FALSE(RecordBook::BestTime(3, 1)) << "each round keeps its own";
  for (float bad :
       {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    PlayerPrefs::SetFloat("BestTime3_2", bad);
    EXPECT_FALSE(RecordBook::BestTime(3, 2)) << bad;
  }
  PlayerPrefs::SetString("BestTime3_2", "fast");
  EXPECT_FALSE(RecordBook::BestTime(3, 2)) << "a text where a time belongs";

  // A best without a ghost (a run too long to keep one) takes the older ghost away.
  RecordBook::StoreBest(3, 2, 40, "G1:x");
  EXPECT_EQ(RecordBook::Ghost(3, 2), "G1:x");
  RecordBook::StoreBest(3, 2, 39, "");
  EXPECT_FALSE(PlayerPrefs::HasKey("Ghost3_2"));

  EXPECT_TRUE(RecordBook::GhostsOn());
  RecordBook::GhostsOn(false);
  EXPECT_FALSE(RecordBook::GhostsOn());
  EXPECT_EQ(PlayerPrefs::GetInt("GhostOff"), 1);
}

TEST(RaceRecordTime, ReadsAsMinutesSecondsAndHundredths) {
  EXPECT_EQ(RaceRecord::TimeText(12), "0:12.00");
  EXPECT_EQ(RaceRecord::TimeText(65.304), "1:05.30");
  EXPECT_EQ(RaceRecord::TimeText(59.996), "1:00.00");
}

// A run along a course: running forwards with a sway across the lanes, a knock back to a respawn
// point every 15 s, the running pose's phase going round.
GhostTrack CourseRun(double seconds, float speed = 10) {
  GhostTrack t;
  for (int i = 0; i * GhostTrack::kInterval <= seconds + 1e-9; ++i) {
    const double s = i * GhostTrack::kInterval;
    const double z = speed * std::fmod(s, 15.0) + 150 * std::floor(s / 15);
    t.Add({{static_cast<float>(2 * std::sin(s)), 6.02f, static_cast<float>(z)},
           static_cast<float>(10 * std::sin(s)),
           GhostTrack::PoseIndex("Run"),
           static_cast<float>(s * 1.3)});
  }
  return t;
}

TEST(Ghost, TextFormKeepsEverySampleAndRefusesWhatItDidNotWrite) {
  const GhostTrack run = CourseRun(30);
  const std::string text = run.Encode();
  const auto back = GhostTrack::Decode(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), run.size());
  EXPECT_EQ(back->Encode(), text);
  for (double t : {0.0, 0.1, 7.3, 15.0, 29.95})
    EXPECT_NEAR(glm::length(back->At(t).position - run.At(t).position), 0, 1e-5) << t;

  for (std::string bad : {std::string(), std::string("G1:"), std::string("G2:") + text.substr(3),
                          text.substr(0, text.size() - 4), text.substr(0, 3) + "!!!!", std::string("hello")})
    EXPECT_FALSE(GhostTrack::Decode(bad) && GhostTrack::Decode(bad)->size() > 0) << bad;
  // A text that starts with a delta instead of a position.
  EXPECT_FALSE(GhostTrack::Decode("G1:AAAAAAAA"));
}

TEST(Ghost, ReplaysBetweenSamplesAndStandsAtItsLastPlace) {
  GhostTrack t;
  t.Add({{0, 0, 0}, 350, GhostTrack::PoseIndex("Run"), 3.9f});
  t.Add({{1, 0.5f, 2}, 10, GhostTrack::PoseIndex("Run"), 0.1f});  // heading and phase wrap round
  t.Add({{40, 0, 90}, 0, GhostTrack::PoseIndex("Jump"), 0.2f});   // a respawn: far in one step
  EXPECT_NEAR(t.duration(), 0.2, 1e-9);

  const GhostSample mid = t.At(0.05);
  EXPECT_NEAR(mid.position.x, 0.5f, 0.02f);
  EXPECT_NEAR(mid.position.z, 1, 0.02f);
  EXPECT_NEAR(std::fmod(mid.yaw + 360, 360), 0, 1.5f) << "the short way round";
  EXPECT_NEAR(std::fmod(mid.phase + 2, 4.0f) - 2, 0, 0.05f)
      << "4 cycles kept, so 3.9 to 0.1 is a step of 0.2";
  EXPECT_EQ(GhostTrack::PoseName(t.At(0.15).pose), "Run") << "the earlier sample's pose";
  EXPECT_EQ(GhostTrack::PoseName(t.At(5).pose), "Jump");
  EXPECT_NEAR(t.At(5).position.z, 90, 0.02f);
  EXPECT_EQ(GhostTrack::Decode(t.Encode())->size(), 3u);
  EXPECT_EQ(GhostTrack::PoseName(GhostTrack::PoseIndex("no such state")), "Idle");
}

TEST(Ghost, OverlongRunsKeepNoGhost) {
  GhostTrack t = CourseRun(GhostTrack::kLongest);
  EXPECT_FALSE(t.full());
  EXPECT_FALSE(t.Add({}));
  EXPECT_TRUE(t.full());
}

// Every level's two rounds with a ghost of the longest run kept (an overlong one keeps none), at
// full running speed (so no step fits the short form a walk would): what local storage holds
// counts two bytes a character of key and value, and a browser allows at least 5 MiB a site.
TEST(Ghost, ThirtyLevelsOfTheLongestGhostsFitWellInsideLocalStorage) {
  const std::string longest = CourseRun(GhostTrack::kLongest, 10).Encode();
  const std::string sprint = CourseRun(GhostTrack::kLongest, 39).Encode();
  ASSERT_GE(sprint.size(), longest.size());
  std::size_t chars = 0;
  for (int level = 1; level <= 30; ++level)
    for (int round = 1; round <= 2; ++round)
      chars += RecordBook::GhostKey(level, round).size() + sprint.size() +
               RecordBook::BestKey(level, round).size() + 16;
  const double bytes = 2.0 * static_cast<double>(chars);
  const double quota = 5.0 * 1024 * 1024;
  EXPECT_LT(bytes, quota / 2) << "thirty levels' ghosts take " << bytes / 1024 << " KiB";
  // The figure the developers' notes give: bytes of text a second of ghost.
  const double perSecond = static_cast<double>(longest.size()) / GhostTrack::kLongest;
  EXPECT_LT(perSecond, 90) << "characters a second of ghost";
  RecordProperty("ghost_chars_per_second", std::to_string(perSecond));
  RecordProperty("thirty_levels_kib", std::to_string(bytes / 1024));
}

}  // namespace
