#include "game/services/DataCache.h"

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
bool DataCache::CheckRated() { return PlayerPrefs::GetInt(rated, 0) != 0; }
void DataCache::CheckRated(bool value) { PlayerPrefs::SetInt(rated, value ? 1 : 0); }

std::string DataCache::Language() { return PlayerPrefs::GetString(language, ""); }
void DataCache::Language(const std::string& code) { PlayerPrefs::SetString(language, code); }
bool DataCache::ReduceMotion() { return PlayerPrefs::GetInt(reduceMotion, 0) != 0; }
void DataCache::ReduceMotion(bool value) { PlayerPrefs::SetInt(reduceMotion, value ? 1 : 0); }

std::string DataCache::SkinKey(int id) { return skinShop + std::to_string(id); }
int DataCache::GetSkinState(int id) { return PlayerPrefs::GetInt(SkinKey(id), 0); }
void DataCache::SetSkinSellect(int id, int value) { PlayerPrefs::SetInt(SkinKey(id), value); }

void DataCache::ActiveData() {
  if (PlayerPrefs::GetInt("firstPlayGame", 0) != 0) return;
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
  for (int id = -1; id >= -5; --id) SetSkinSellect(id, 2);
}
