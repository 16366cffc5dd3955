/*
 * Works out the daily reward from the day number and the last claim, and pays it. OfferFor holds
 * the rules and touches no storage; Today feeds it the stored values, and Claim passes its offer
 * to Store.
 */
#include "game/services/DailyReward.h"

#include "engine/device/DateText.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/DataCache.h"

using sd::PlayerPrefs;

namespace {
const char* const kDay = "DailyDay";
const char* const kStreak = "DailyStreak";
}  // namespace

std::optional<DailyReward::Offer> DailyReward::OfferFor(long long today, std::optional<long long> lastDay,
                                                        int lastStreak) {
  int streak = 1;
  if (lastDay) {
    if (today <= *lastDay) return std::nullopt;
    // A claim on day 10 with streak 3 gives streak 4 on day 11, but 1 on day 12.
    if (today == *lastDay + 1 && lastStreak > 0) streak = lastStreak + 1;
  }
  const int n = static_cast<int>(kCoins.size());
  // The streak itself keeps growing and only the table wraps: streak 8 gives index 7 % 7 = 0, so
  // 50 coins.
  return Offer{streak, kCoins[static_cast<size_t>((streak - 1) % n)]};
}

std::optional<DailyReward::Offer> DailyReward::Today() {
  std::optional<long long> last;
  // An absent key stays nullopt, so it is not mistaken for a claim on day 0.
  if (PlayerPrefs::HasKey(kDay)) last = PlayerPrefs::GetInt(kDay, 0);
  return OfferFor(sd::TodayNumber(), last, PlayerPrefs::GetInt(kStreak, 0));
}

int DailyReward::Claim() {
  const std::optional<Offer> offer = Today();
  if (!offer) return 0;
  Store(sd::TodayNumber(), offer->streak, offer->coins);
  return offer->coins;
}

void DailyReward::Store(long long day, int streak, int coins) {
  // The coins and the day they were paid for are one write, so a day never pays twice.
  sd::PrefsTransaction reward;
  DataCache::AddCoins(coins);
  PlayerPrefs::SetInt(kDay, static_cast<int>(day));
  PlayerPrefs::SetInt(kStreak, streak);
}
