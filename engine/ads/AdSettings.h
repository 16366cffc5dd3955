#pragma once
// How the advert stand-in behaves: the application and unit ids the game gives it, how often a
// request fills, how long a load takes and what a shown advert is. Read from a settings file below
// the assets folder ("ads.json"); a program may override the behaviour for a run.
//
//   {
//     "appId": "stickdash-app", "interstitialUnit": "stickdash-between", "rewardedUnit": "stickdash-video",
//     "fillRate": 0.9,        // chance that a load request fills, 0 to 1
//     "loadLatency": 1.5,     // seconds from a load request to its loaded or failed event
//     "duration": 10,         // seconds a rewarded video plays; a self-closing advert's time on screen
//     "closableAfter": 3,     // seconds before an interstitial's close control works
//     "rewardType": "coins", "rewardAmount": 1,
//     "interstitialAfterLevel": 3,  // no interstitial until this many levels are completed
//     "interstitialInterval": 90    // seconds of play, at least, from one interstitial to the next
//   }
//
// The last two are a frequency cap, as an advert network's console sets one: the game's advert
// service answers "not loaded" while it holds.
#include <optional>
#include <string>
#include <string_view>

namespace sd::ads {

struct Settings {
  std::string appId;
  std::string interstitialUnit;
  std::string rewardedUnit;
  double fillRate = 1;
  double loadLatency = 1;
  double duration = 10;
  double closableAfter = 3;
  std::string rewardType = "coins";
  int rewardAmount = 1;
  int interstitialAfterLevel = 0;
  double interstitialInterval = 0;

  // Reads and checks the file (below the assets root). Empty, with `error` naming the file and the
  // field, when a value is missing or out of range.
  static std::optional<Settings> Load(const std::string& file, std::string& error);
  static std::optional<Settings> FromJsonText(const std::string& text, const std::string& file,
                                              std::string& error);
};

// A run's changes to the behaviour, as "fill=F,latency=S,duration=S,after=N,every=S" (any of the
// parts, in any order; after and every are the interstitial cap).
struct Overrides {
  std::optional<double> fillRate;
  std::optional<double> loadLatency;
  std::optional<double> duration;
  std::optional<double> afterLevel;
  std::optional<double> interval;

  // Empty, with `error` naming the part that is wrong, for a malformed text.
  static std::optional<Overrides> Parse(std::string_view text, std::string& error);
  void ApplyTo(Settings& s) const;
};

}  // namespace sd::ads
