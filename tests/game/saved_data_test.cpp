/*
 * Checks what the game keeps between launches: first-run defaults, skin states, coins, the rated
 * flag and the daily counter. The tests write and read through DataCache and CheckDay, then look
 * at the raw keys in PlayerPrefs or compare dumps of the whole store to catch stray writes. Every
 * test begins with its own empty store in memory, and the date is set by hand where it matters, so
 * neither the machine's settings nor its clock plays a part.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/device/DateText.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "game/services/CheckDay.h"
#include "game/services/DataCache.h"
#include "tests/support/FirstRun.h"
#include "tests/support/Today.h"

namespace {

using sd::PlayerPrefs;

class SavedData : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>()); }
  // The date override and the backend are global, so both are cleared here; otherwise a later test
  // could run on this one's day or store.
  void TearDown() override {
    sd::SetTodayOverride(std::nullopt);
    PlayerPrefs::SetBackend(nullptr);
  }
  static nlohmann::json Dump() { return sd::DumpPrefs(PlayerPrefs::Backend()); }
  static void SetToday(int year, int month, int day) { sdtest::SetToday(year, month, day); }
};

TEST_F(SavedData, FreshInstallReadsDefaultsAndFirstRunWritesExactlyItsKeys) {
  EXPECT_EQ(DataCache::MusicVolum(), 0.0f);
  EXPECT_EQ(DataCache::SoundVolum(), 0.0f);
  EXPECT_EQ(DataCache::LevelMax(), 0);
  EXPECT_FALSE(DataCache::CheckRated());
  EXPECT_TRUE(Dump().empty()) << "reading writes nothing";

  DataCache::ActiveData();
  const auto first = Dump();
  // The whole store is compared, so a key too many fails just as a missing one does.
  EXPECT_EQ(first, sdtest::FirstRunDump());
  for (int id : {-1, -2, -3, -4, -5}) EXPECT_EQ(DataCache::GetSkinState(id), 2);
  EXPECT_EQ(DataCache::GetSkinState(0), 0);

  // A second run changes nothing, also after the user changed things.
  DataCache::MusicVolum(0.1f);
  DataCache::SetSkinSellect(-2, 1);
  DataCache::ActiveData();
  EXPECT_EQ(DataCache::MusicVolum(), 0.1f);
  EXPECT_EQ(DataCache::GetSkinState(-2), 1);

  // Erasing everything brings the first run back.
  PlayerPrefs::DeleteAll();
  // The coins already read 0 before ActiveData runs again, so readers cope with an erased store.
  EXPECT_EQ(DataCache::NumCoin(), 0);
  DataCache::ActiveData();
  EXPECT_EQ(Dump(), first);
}

// A store whose first-run flag is damaged still holds the player's progress.
class FlagAsideStore : public sd::PrefsBackend {
 public:
  std::optional<sd::PrefValue> Get(const std::string& k) const override { return live_.Get(k); }
  void Set(const std::string& k, const sd::PrefValue& v) override { live_.Set(k, v); }
  void Delete(const std::string& k) override { live_.Delete(k); }
  void DeleteAll() override { live_.DeleteAll(); }
  std::vector<sd::PrefEntry> Entries() const override { return live_.Entries(); }
  // The report stays the same even after the flag has been written. live_ starts without the flag,
  // so a plain read looks like a fresh install and only this entry tells the two apart.
  std::vector<sd::UnreadableEntry> Unreadable() const override {
    return {{"firstPlayGame", "int", "text", "garbage", true}};
  }

 private:
  sd::MemoryPrefs live_;
};

TEST_F(SavedData, ADamagedFirstRunFlagDoesNotResetTheProgress) {
  PlayerPrefs::SetBackend(std::make_unique<FlagAsideStore>());
  // These values have to differ from the first-run ones to prove anything: a first run puts skin
  // -1 at 2, so the 1 found afterwards shows that the defaults did not overwrite it.
  DataCache::LevelMax(12);
  DataCache::MusicVolum(0.2f);
  DataCache::SetSkinSellect(-1, 1);
  DataCache::ActiveData();
  EXPECT_EQ(DataCache::LevelMax(), 12);
  EXPECT_EQ(DataCache::MusicVolum(), 0.2f);
  EXPECT_EQ(DataCache::GetSkinState(-1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("firstPlayGame", 0), 1) << "the flag is mended";
}

TEST_F(SavedData, AFirstRunCutShortIsCompletedAtTheNextLaunchWithoutTouchingWhatIsThere) {
  struct Case {
    const char* name;
    std::function<void()> left;  // what the cut-short set-up and later play left in the store
    std::function<void()> expect;
  };
  // Missing keys are filled in and stored ones stay. The default skins get state 2 as long as no
  // skin is stored as in use; in the last case skins -1 and 20 already hold 2, so the missing ones
  // get only 1.
  const Case cases[] = {
      {"only the flag", [] { PlayerPrefs::SetInt("firstPlayGame", 1); },
       [] { EXPECT_EQ(Dump(), sdtest::FirstRunDump()); }},
      {"the flag and a changed volume",
       [] {
         PlayerPrefs::SetInt("firstPlayGame", 1);
         DataCache::MusicVolum(0.2f);
         DataCache::LevelMax(7);
       },
       [] {
         EXPECT_EQ(DataCache::MusicVolum(), 0.2f);
         EXPECT_EQ(DataCache::SoundVolum(), 0.8f);
         EXPECT_EQ(DataCache::LevelMax(), 7);
         EXPECT_EQ(DataCache::GetSkinState(-3), 2);
       }},
      {"a bought item in use since",
       [] {
         PlayerPrefs::SetInt("firstPlayGame", 1);
         DataCache::SetSkinSellect(-1, 2);
         DataCache::SetSkinSellect(20, 2);
       },
       [] {
         EXPECT_EQ(DataCache::GetSkinState(-1), 2) << "stored values stay";
         EXPECT_EQ(DataCache::GetSkinState(20), 2);
         for (int id : {-2, -3, -4, -5}) EXPECT_EQ(DataCache::GetSkinState(id), 1) << "owned, not put in use";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
    c.left();
    {
      // The capture ends with this block, so the one expected warning belongs to the repairing
      // call and not to the repeat further down.
      sd::LogCapture log(sd::LogLevel::Warning);
      DataCache::ActiveData();
      EXPECT_EQ(log.lines().size(), 1u) << "said once";
    }
    c.expect();
    const auto once = Dump();
    DataCache::ActiveData();
    EXPECT_EQ(Dump(), once) << "a complete set-up is left alone";
  }
}

TEST_F(SavedData, CoinSumsStopAtTheEndsOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max(),
                kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    int balance, add, expected;
  };
  // A sum past either end stops there: kMax + 150 stays kMax and kMin - 600 stays kMin. The last
  // case is -2147483647 + 2147483647, which fits and must come out as exactly 0, so large operands
  // alone must not trigger the limit.
  const Case cases[] = {{kMax, 150, kMax},  {kMax - 100, 150, kMax}, {100, 150, 250},
                        {kMin, -600, kMin}, {1300, -600, 700},       {kMin + 1, kMax, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} + {}", c.balance, c.add));
    DataCache::NumCoin(c.balance);
    DataCache::AddCoins(c.add);
    EXPECT_EQ(DataCache::NumCoin(), c.expected);
  }
}

TEST_F(SavedData, SkinKeysAndTheRatedFlag) {
  DataCache::SetSkinSellect(-4, 1);
  DataCache::SetSkinSellect(12, 2);
  // The key is the prefix followed by the id as written, minus sign included, so -4 and 4 would be
  // separate entries.
  EXPECT_EQ(PlayerPrefs::GetInt("skinSellect-4"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("skinSellect12"), 2);
  EXPECT_EQ(DataCache::GetSkinState(12), 2);

  // Any value other than 0 is read as rated, here 7, though the setter itself writes only 0 or 1.
  PlayerPrefs::SetInt("RateGame", 7);
  EXPECT_TRUE(DataCache::CheckRated());
  DataCache::CheckRated(false);
  // The default of -1 tells a stored 0 from a missing key: clearing the flag writes 0 and does not
  // delete it.
  EXPECT_EQ(PlayerPrefs::GetInt("RateGame", -1), 0);
  DataCache::CheckRated(true);
  EXPECT_EQ(PlayerPrefs::GetInt("RateGame"), 1);
}

TEST_F(SavedData, DayCheck) {
  SetToday(2026, 12, 23);
  const std::string today = sd::TodayText();

  // First run: stores today and keeps the (absent) counter.
  CheckDay::LoadData();
  EXPECT_EQ(CheckDay::LastDayPlay(), today);
  EXPECT_EQ(PlayerPrefs::GetInt("firstCheckDay"), 1);
  // Loading on the first day does not create the counter; only setting it does.
  EXPECT_FALSE(PlayerPrefs::HasKey("countInDay"));

  // Same day: the counter stays and the line is logged.
  CheckDay::NumInDay(3);
  {
    sd::LogCapture log;
    CheckDay::LoadData();
    EXPECT_TRUE(log.contains("====> to day == last day"));
  }
  EXPECT_EQ(CheckDay::NumInDay(), 3);

  // The clock: a new count only when the day moves forward past the stored one.
  struct Step {
    int year, month, day;
    int countAfter;  // with 2 watched before the check
  };
  // Putting the clock back must not lower the stored day. If the step to the 23rd did, the return
  // to the 24th would look like a new day and give 0 where 2 is expected.
  const Step clock[] = {
      {2026, 12, 24, 0},  // a later day
      {2026, 12, 24, 2},  // the same day again
      {2026, 12, 23, 2},  // the clock put back a day
      {2026, 12, 24, 2},  // and forward again to the stored day
      {2020, 1, 1, 2},    // years back
      {2027, 1, 1, 0},    // a new year
  };
  for (const Step& step : clock) {
    SCOPED_TRACE(fmt::format("{}-{}-{}", step.year, step.month, step.day));
    SetToday(step.year, step.month, step.day);
    // Set anew before every check, so that 0 afterwards can only mean a reset and 2 that the count
    // was left alone.
    CheckDay::NumInDay(2);
    CheckDay::LoadData();
    EXPECT_EQ(CheckDay::NumInDay(), step.countAfter);
  }
  EXPECT_EQ(CheckDay::LastDayPlay(), sd::TodayText()) << "the latest day is kept";

  // A store written before the day numbers were kept compares the texts once.
  PlayerPrefs::DeleteKey("LastDayNumber");
  // The clock still stands at 1 January 2027, so this text names another day and the count is
  // cleared. That load stores the current day, which is why the second one keeps its 2.
  CheckDay::LastDayPlay("12/24/2026 12:00:00 AM");
  CheckDay::NumInDay(2);
  CheckDay::LoadData();
  EXPECT_EQ(CheckDay::NumInDay(), 0);
  CheckDay::NumInDay(2);
  CheckDay::LoadData();
  EXPECT_EQ(CheckDay::NumInDay(), 2);
}

}  // namespace
