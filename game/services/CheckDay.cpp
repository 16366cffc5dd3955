/*
 * Keeps a per-day counter in the player preferences and sets it back to 0 when the stored date
 * differs from today's.
 */
#include "game/services/CheckDay.h"

#include "engine/core/Log.h"
#include "engine/device/DateText.h"
#include "engine/prefs/PlayerPrefs.h"

using sd::PlayerPrefs;

std::string CheckDay::LastDayPlay() { return PlayerPrefs::GetString(lastDayPlay, ""); }
void CheckDay::LastDayPlay(const std::string& value) { PlayerPrefs::SetString(lastDayPlay, value); }
int CheckDay::NumInDay() { return PlayerPrefs::GetInt(numInDay, 0); }
void CheckDay::NumInDay(int value) { PlayerPrefs::SetInt(numInDay, value); }

void CheckDay::LoadData() {
  const std::string today = sd::TodayText();
  // On the first run today's date is stored first, so the comparison below matches and the counter
  // is left alone.
  if (PlayerPrefs::GetInt("firstCheckDay", 0) == 0) {
    LastDayPlay(today);
    PlayerPrefs::SetInt("firstCheckDay", 1);
  }
  if (LastDayPlay() == today) {
    sd::Log::Info("====> to day == last day");
    return;
  }
  LastDayPlay(today);
  NumInDay(0);
}
