#pragma once
// The daily reward: the first day the game is played pays 50 coins, and each following day in a
// row pays more, up to 400 on the seventh, after which the streak starts over at 50. A day
// missed starts it over too. The day comes from the same source as the daily video limit
// (sd::TodayNumber), so tests and the simulator can set it.
//
// Stored keys (beside DataCache's and CheckDay's):
//
// | key           | type | absent | meaning                                                  |
// |---------------|------|--------|----------------------------------------------------------|
// | "DailyDay"    | int  | none   | the day the reward was last claimed, in days since 1970-01-01 |
// | "DailyStreak" | int  | 0      | days in a row the reward has been claimed, up to that day |
//
// A day before the stored one (a clock moved backwards) offers nothing, so no day pays twice.
#include <array>
#include <optional>

class DailyReward {
 public:
  DailyReward() = delete;

  static constexpr std::array<int, 7> kCoins{50, 75, 100, 150, 200, 250, 400};

  struct Offer {
    int streak;  // the day of the streak this claim makes, from 1
    int coins;
  };

  // What claiming on `today` pays, given the last claim (nullopt: never claimed); nullopt when
  // `today` has been claimed already or lies before the last claim.
  static std::optional<Offer> OfferFor(long long today, std::optional<long long> lastDay, int lastStreak);

  // Today's offer from the store.
  static std::optional<Offer> Today();
  // Pays today's offer into the coin balance and records the claim; the coins paid (0 when there
  // was nothing to claim).
  static int Claim();

 private:
  static void Store(long long day, int streak, int coins);
};
