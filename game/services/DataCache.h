#pragma once
// Everything the game keeps between runs, over the preference store. Nothing is cached: every
// read goes to the store and every write is handed to it at once.
//
// The player's records (best times, ghosts, the ghost setting) keep their keys in RecordBook.h and
// the daily reward its keys in DailyReward.h.
#include <string>

class DataCache {
 public:
  DataCache() = delete;

  static float MusicVolum();
  static void MusicVolum(float value);
  static float SoundVolum();
  static void SoundVolum(float value);
  // Index, counted from 0, of the highest open level.
  static int LevelMax();
  static void LevelMax(int value);
  static int NumCoin();
  static void NumCoin(int value);
  // Adds amount (negative to take coins) to the balance, held at the int range rather than
  // wrapping round.
  static void AddCoins(int amount);
  // Whether the user accepted the rate prompt: any stored integer other than 0.
  static bool CheckRated();
  static void CheckRated(bool value);

  // The language the player chose in the settings, or empty to follow the system's.
  static std::string Language();
  static void Language(const std::string& code);
  // The "Reduce motion" setting: no camera shake.
  static bool ReduceMotion();
  static void ReduceMotion(bool value);

  // The first-run initialisation, stored as one write; once it has run, only fills in what a
  // set-up cut short by an older version left out.
  static void ActiveData();
  // State of one shop item: 0 locked, 1 owned, 2 owned and in use.
  static int GetSkinState(int id);
  static void SetSkinSellect(int id, int value);

 private:
  static std::string SkinKey(int id);

  static inline const std::string soundVolum = "SoundVolum";
  static inline const std::string musicVolum = "MusicVolum";
  static inline const std::string levelMax = "LevelMax";
  static inline const std::string numCoin = "NumCoin";
  static inline const std::string rated = "RateGame";
  static inline const std::string skinShop = "skinSellect";
  static inline const std::string language = "Language";
  static inline const std::string reduceMotion = "ReduceMotion";
};
