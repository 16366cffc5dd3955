#include "game/services/DataCache.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBackend.h"

using sd::PlayerPrefs;

float DataCache::MusicVolum() { return PlayerPrefs::GetFloat(musicVolum, 0.0f); }
void DataCache::MusicVolum(float value) { PlayerPrefs::SetFloat(musicVolum, value); }
float DataCache::SoundVolum() { return PlayerPrefs::GetFloat(soundVolum, 0.0f); }
void DataCache::SoundVolum(float value) { PlayerPrefs::SetFloat(soundVolum, value); }
int DataCache::LevelMax() { return PlayerPrefs::GetInt(levelMax, 0); }
void DataCache::LevelMax(int value) { PlayerPrefs::SetInt(levelMax, value); }
int DataCache::NumCoin() { return PlayerPrefs::GetInt(numCoin, 0); }
void DataCache::NumCoin(int value) { PlayerPrefs::SetInt(numCoin, value); }
void DataCache::AddCoins(int amount) {
  const long long sum = static_cast<long long>(NumCoin()) + amount;
  NumCoin(static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max())));
}
bool DataCache::CheckRated() { return PlayerPrefs::GetInt(rated, 0) != 0; }
void DataCache::CheckRated(bool value) { PlayerPrefs::SetInt(rated, value ? 1 : 0); }

std::string DataCache::Language() { return PlayerPrefs::GetString(language, ""); }
void DataCache::Language(const std::string& code) { PlayerPrefs::SetString(language, code); }
bool DataCache::ReduceMotion() { return PlayerPrefs::GetInt(reduceMotion, 0) != 0; }
void DataCache::ReduceMotion(bool value) { PlayerPrefs::SetInt(reduceMotion, value ? 1 : 0); }

std::string DataCache::SkinKey(int id) { return skinShop + std::to_string(id); }
int DataCache::GetSkinState(int id) { return PlayerPrefs::GetInt(SkinKey(id), 0); }
void DataCache::SetSkinSellect(int id, int value) { PlayerPrefs::SetInt(SkinKey(id), value); }

namespace {

constexpr int kPlaceholders[] = {-1, -2, -3, -4, -5};

// A first run set up by an older version, killed part way, left "firstPlayGame" stored and some of
// the rest missing (both volumes then read 0: a mute game for good). What is missing is filled in;
// nothing stored is changed. A missing placeholder is owned, and in use only when no bought item
// is (an item put in use later is then never doubled).
void CompleteFirstRun() {
  bool changed = false;
  auto absent = [&](const std::string& key) {
    const bool missing = !PlayerPrefs::HasKey(key);
    changed = changed || missing;
    return missing;
  };
  if (absent("MusicVolum")) PlayerPrefs::SetFloat("MusicVolum", 0.5f);
  if (absent("SoundVolum")) PlayerPrefs::SetFloat("SoundVolum", 0.8f);
  if (absent("LevelMax")) PlayerPrefs::SetInt("LevelMax", 0);
  bool boughtInUse = false;
  for (const sd::PrefEntry& e : PlayerPrefs::Backend().Entries())
    if (e.key.rfind("skinSellect", 0) == 0 && e.key.size() > 11 && e.key[11] != '-' &&
        e.value == sd::PrefValue(std::int32_t{2}))
      boughtInUse = true;
  for (int id : kPlaceholders)
    if (const std::string key = "skinSellect" + std::to_string(id); absent(key))
      PlayerPrefs::SetInt(key, boughtInUse ? 1 : 2);
  if (changed)
    sd::Log::Warning("DataCache: the first-run set-up was found incomplete; filled in what was missing");
}

}  // namespace

void DataCache::ActiveData() {
  sd::PrefsTransaction setUp;
  if (PlayerPrefs::GetInt("firstPlayGame", 0) != 0) {
    CompleteFirstRun();
    return;
  }
  // A first-run flag the store holds but cannot read (it was kept aside as damaged) means the game
  // was played before: mend the flag and keep the progress rather than set up a first run over it.
  for (const sd::UnreadableEntry& e : PlayerPrefs::Backend().Unreadable())
    if (e.key == "firstPlayGame") {
      sd::Log::Warning("DataCache: the stored first-run flag could not be read; keeping the saved progress");
      PlayerPrefs::SetInt("firstPlayGame", 1);
      return;
    }
  PlayerPrefs::SetInt("firstPlayGame", 1);
  MusicVolum(0.5f);
  SoundVolum(0.8f);
  LevelMax(0);
  for (int id : kPlaceholders) SetSkinSellect(id, 2);
}
