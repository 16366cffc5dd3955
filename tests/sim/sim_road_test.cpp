// The level road as a player walks it through the simulator: round 1, round 2, the next level,
// with the adverts between the screens; a lost round and its retry.
#include <gtest/gtest.h>

#include <set>

#include "tests/sim/SimProcess.h"

namespace {

using nlohmann::json;
using sdtest::OfKind;
using sdtest::RunSim;

std::string Road(const std::string& bot, const std::string& ads) {
  // The interstitial cap off: these runs look at where the adverts come on the road.
  return "--start 0 --events --bot " + bot + " --script scripts/level_road.jsonl --ads " + ads +
         ",after=0,every=0 --max-seconds 60";
}

// The events after the first one of kind `from`.
std::vector<json> After(const std::vector<json>& ev, const std::string& from) {
  std::vector<json> out;
  bool seen = false;
  for (const json& e : ev) {
    if (seen) out.push_back(e);
    seen = seen || e["event"] == from;
  }
  return out;
}

TEST(SimRoad, TwoRoundsThenTheNextLevelWithAnInterstitialBeforeEachLoad) {
  for (const char* ads : {"fill=1,latency=0.2,duration=1", "fill=0"}) {
    SCOPED_TRACE(ads);
    const bool fills = std::string(ads) == "fill=1,latency=0.2,duration=1";
    auto r = RunSim(Road("smart", ads));
    ASSERT_EQ(r.code, 0) << r.err;
    auto ev = r.events();
    auto wins = OfKind(ev, "win_screen");
    ASSERT_EQ(wins.size(), 2u) << r.out;
    EXPECT_EQ(wins[0], (json{{"t", wins[0]["t"]},
                             {"frame", wins[0]["frame"]},
                             {"event", "win_screen"},
                             {"level", 1},
                             {"round", 1},
                             {"coins", 150}}));
    EXPECT_EQ(wins[1]["round"], 2);
    EXPECT_EQ(wins[1]["coins"], 300);
    int levelMaxWrites = 0;
    for (const json& e : After(ev, "win_screen"))
      if (e["event"] == "prefs" && e["key"] == "LevelMax") {
        ++levelMaxWrites;
        EXPECT_EQ(e["value"], 1);
        EXPECT_GT(e["frame"], wins[1]["frame"].get<int>() - 1) << "only round 2 stores it";
      }
    EXPECT_EQ(levelMaxWrites, 1);

    // Every load after a win: round 2 of level 1, then round 1 of level 2, each after an advert
    // when they fill.
    std::vector<json> loads;
    std::string since;  // the advert events since the last win screen
    for (const json& e : ev) {
      const std::string kind = e["event"];
      if (kind == "win_screen") since = "win";
      if (kind == "ad_shown" || kind == "ad_closed") {
        since += " " + kind + ":" + e["kind"].get<std::string>();
      }
      if (kind == "scene_loaded" && !since.empty()) {
        loads.push_back(e);
        EXPECT_EQ(since, fills ? "win ad_shown:interstitial ad_closed:interstitial" : "win") << e;
        since.clear();
      }
    }
    ASSERT_EQ(loads.size(), 2u) << r.out;
    EXPECT_EQ(loads[0]["index"], 1);
    EXPECT_EQ(loads[0]["round"], 2);
    EXPECT_EQ(loads[1]["index"], 2);
    EXPECT_EQ(loads[1]["round"], 1);
    EXPECT_EQ(OfKind(ev, "ad_shown").size(), fills ? 2u : 0u);

    // Round 2 starts without menu or countdown, and without the runner eliminated in round 1.
    auto retired = OfKind(ev, "runner_retired");
    ASSERT_FALSE(retired.empty());
    const json out = retired[0]["name"];
    bool inRound2 = false;
    for (const json& e : ev) {
      if (e == loads[0]) inRound2 = true;
      if (e == loads[1]) break;
      if (!inRound2) continue;
      EXPECT_NE(e["event"], "countdown") << e;
      EXPECT_FALSE(e["event"] == "panel" && e["name"] == "menuPanel" && e["shown"] == true) << e;
      if (e.contains("name") && e["event"] != "panel") {
        EXPECT_NE(e["name"], out) << e;
      }
    }
    // The runners that remain race round 2 under the names they had in round 1.
    std::set<std::string> roundOne, roundTwo;
    bool second = false;
    for (const json& e : ev) {
      if (e == loads[0]) second = true;
      if (e == loads[1]) break;
      // Every event that names an AI runner: places, knock-downs, hold-backs, the eliminated one.
      const std::string kind = e["event"];
      const bool names = kind == "place_taken" ? !e["player"].get<bool>()
                                               : kind == "runner_hit" || kind == "runner_respawned" ||
                                                     kind == "runner_stopped" || kind == "runner_retired";
      if (names) (second ? roundTwo : roundOne).insert(e["name"].get<std::string>());
    }
    ASSERT_FALSE(roundTwo.empty()) << r.out;
    for (const std::string& name : roundTwo)
      EXPECT_TRUE(roundOne.count(name)) << name << " is new in round 2";
  }
}

TEST(SimRoad, AnIdlePlayerLosesEarnsNothingAndRetriesRoundOne) {
  auto r = RunSim(Road("idle", "fill=1,latency=0.2,duration=1"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto losses = OfKind(ev, "loss_screen");
  ASSERT_FALSE(losses.empty()) << r.out;
  for (const json& l : losses) EXPECT_EQ(l["round"], 1) << "every retry is round 1 again";
  EXPECT_TRUE(OfKind(ev, "win_screen").empty());
  for (const json& e : OfKind(ev, "prefs")) EXPECT_NE(e["key"], "NumCoin");
  // From the first loss to the reload its retry leads to: the interstitial, then round 1.
  std::vector<json> retry;
  for (const json& e : After(ev, "loss_screen")) {
    retry.push_back(e);
    if (e["event"] == "scene_loaded") break;
  }
  ASSERT_FALSE(retry.empty());
  EXPECT_EQ(retry.back()["event"], "scene_loaded") << r.out;
  EXPECT_EQ(retry.back()["index"], 1);
  EXPECT_EQ(retry.back()["round"], 1);
  EXPECT_EQ(OfKind(retry, "ad_closed").size(), 1u) << "the retry's interstitial";
}

// The shipped advert settings: a fresh player meets no interstitial until level 3 is finished,
// and after that at most one per 90 seconds, however many screens ask for one.
TEST(SimRoad, AFreshPlayerSeesNoInterstitialBeforeLevelThreeAndThenOnePerNinetySeconds) {
  auto r = RunSim(
      "--start 0 --events --bot smart --script scripts/level_road.jsonl --ads fill=1,latency=0.2,duration=1 "
      "--max-seconds 420");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  int level = 0, asked = 0;
  std::vector<double> shown;
  for (const json& e : ev) {
    if (e["event"] == "scene_loaded" && e.contains("round")) level = e["index"];
    if (e["event"] == "win_screen") ++asked;  // each win's Next asks for one
    if (e["event"] == "ad_shown" && e["kind"] == "interstitial") {
      EXPECT_GE(level, 3) << "an interstitial on level " << level << ": " << e;
      shown.push_back(e["t"].get<double>());
    }
  }
  ASSERT_GE(level, 5) << "the run reaches level 5";
  ASSERT_FALSE(shown.empty()) << "the cap lifts once level 3 is finished";
  EXPECT_LT(static_cast<int>(shown.size()), asked - 6);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 90.0) << i;
}

TEST(SimRoad, AMalformedAdvertsFlagNamesThePart) {
  auto r = RunSim("--ads fill=0.5,latency=soon");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--ads: part 'latency=soon': latency must be seconds"), std::string::npos) << r.err;
}

}  // namespace
