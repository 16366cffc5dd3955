#pragma once
// The player's own records, over the preference store: the best finishing time of every level and
// round (from the start signal to taking a place), the ghost of that run, and the setting that
// shows or hides ghosts. Nothing is cached.
//
// Stored keys (beside DataCache's and CheckDay's):
//
// | key                       | type  | absent | meaning                                              |
// |---------------------------|-------|--------|------------------------------------------------------|
// | "BestTime" N "_" R        | float | none   | best time in seconds of level N (1-30), round R (1-2) |
// | "Ghost" N "_" R           | text  | none   | the ghost of that run (GhostTrack's text form)       |
// | "GhostOff"                | int   | 0      | 1 when the player has turned ghosts off              |
//
// e.g. "BestTime12_2" and "Ghost12_2" for the second round of level 12. A stored time that is not
// a finite positive number reads as no best (with one warning naming the key); the next best
// replaces it.
#include <optional>
#include <string>

class RecordBook {
 public:
  RecordBook() = delete;

  static std::optional<float> BestTime(int level, int round);
  // The ghost of the best run, or empty text.
  static std::string Ghost(int level, int round);
  // Stores a new best: its time and its ghost (empty text: no ghost, an older one is removed).
  static void StoreBest(int level, int round, float seconds, const std::string& ghost);

  static bool GhostsOn();
  static void GhostsOn(bool on);

  static std::string BestKey(int level, int round);
  static std::string GhostKey(int level, int round);

 private:
  static inline const std::string bestTime = "BestTime";
  static inline const std::string ghost = "Ghost";
  static inline const std::string ghostOff = "GhostOff";
};
