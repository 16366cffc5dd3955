/*
 * Turns a level and round into matching keys for the time and the ghost, and goes to PlayerPrefs
 * on each call, so a time and its ghost pair up only when both were asked for with the same
 * numbers.
 */
#include "game/services/RecordBook.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

using sd::PlayerPrefs;

std::string RecordBook::BestKey(int level, int round) {
  return fmt::format("{}{}_{}", bestTime, level, round);
}
std::string RecordBook::GhostKey(int level, int round) { return fmt::format("{}{}_{}", ghost, level, round); }

std::optional<float> RecordBook::BestTime(int level, int round) {
  const std::string key = BestKey(level, round);
  if (!PlayerPrefs::HasKey(key)) return std::nullopt;
  const float t = PlayerPrefs::GetFloat(key, -1.0f);
  if (std::isfinite(t) && t > 0) return t;
  sd::Log::Warning(
      "RecordBook: the stored best time \"{}\" = {} is not a time; the level counts as not finished", key, t);
  return std::nullopt;
}

std::string RecordBook::Ghost(int level, int round) {
  return PlayerPrefs::GetString(GhostKey(level, round), "");
}

// Overwrites whatever is stored without comparing, so the caller must already know that seconds
// beats BestTime.
void RecordBook::StoreBest(int level, int round, float seconds, const std::string& ghostText) {
  // The time and its ghost are one write: a ghost never outlives or misses its time.
  sd::PrefsTransaction record;
  PlayerPrefs::SetFloat(BestKey(level, round), seconds);
  // An older ghost left in place would be paired with the new time.
  if (!ghostText.empty())
    PlayerPrefs::SetString(GhostKey(level, round), ghostText);
  else if (PlayerPrefs::HasKey(GhostKey(level, round)))
    PlayerPrefs::DeleteKey(GhostKey(level, round));
}

// Stored inverted, so a missing key reads as 0 and ghosts start out shown.
bool RecordBook::GhostsOn() { return PlayerPrefs::GetInt(ghostOff, 0) == 0; }
void RecordBook::GhostsOn(bool on) { PlayerPrefs::SetInt(ghostOff, on ? 0 : 1); }
