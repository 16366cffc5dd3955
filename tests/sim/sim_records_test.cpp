// The player's own records through the simulator: a level won twice reports its bests and races
// the second time against the ghosts of the first; with ghosts off there are none; the daily
// reward on the home view pays on the days --today sets.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/sim/SimProcess.h"

namespace {

using nlohmann::json;
using sdtest::OfKind;
using sdtest::RunSim;
using sdtest::TempFolder;

json LastJsonLine(const std::string& out) {
  return json::parse(out.substr(out.find_last_of('\n', out.size() - 2) + 1));
}

// Level 1 played twice over (scripts/replay_level.jsonl: both rounds, then the level again).
struct TwoVisits {
  std::vector<json> ev;
  // Per round, the player's times (place_taken less race_started) of the first and second visit.
  std::map<int, std::vector<double>> times;
};

TwoVisits PlayLevelOneTwice(const std::string& extra) {
  TempFolder dir;
  const std::string script = dir.file(
      "s.jsonl", sdtest::ReadAll(std::string(SD_SOURCE_DIR) + "/assets/scripts/replay_level.jsonl") + extra);
  auto r = RunSim("--start 1 --events --bot smart --ads fill=0 --max-seconds 90 --script " + script);
  EXPECT_EQ(r.code, 0) << r.err;
  TwoVisits v{r.events(), {}};
  double start = 0;
  int round = 0;
  for (const json& e : v.ev) {
    if (e["event"] == "scene_loaded") round = e["round"];
    if (e["event"] == "race_started") start = e["t"];
    if (e["event"] == "place_taken" && e["player"] == true)
      v.times[round].push_back(e["t"].get<double>() - start);
  }
  return v;
}

TEST(SimRecords, ALevelWonTwiceReportsItsBestsAndRacesTheGhostsOfTheFirst) {
  const TwoVisits v = PlayLevelOneTwice("");
  for (int round : {1, 2}) {
    SCOPED_TRACE(fmt::format("round {}", round));
    const auto& times = v.times.at(round);
    ASSERT_GE(times.size(), 2u);
    std::vector<json> bests;
    for (const json& b : OfKind(v.ev, "best"))
      if (b["round"] == round) bests.push_back(b);
    ASSERT_FALSE(bests.empty());
    EXPECT_EQ(bests[0]["level"], 1);
    EXPECT_TRUE(bests[0]["previous"].is_null());
    EXPECT_NEAR(bests[0]["time"].get<double>(), times[0], 1.5 / 60) << "from the start signal to the place";
    if (bests.size() >= 2) {
      EXPECT_LT(bests[1]["time"].get<double>(), bests[0]["time"].get<double>());
      EXPECT_EQ(bests[1]["previous"], bests[0]["time"]);
    } else {
      EXPECT_GE(times[1], times[0] - 1.5 / 60) << "no best the second time: not faster";
    }
  }
  // Every race of the second visit on sets off with a ghost; the first visit's have none to race.
  const auto ghosts = OfKind(v.ev, "ghost_started");
  const auto starts = OfKind(v.ev, "race_started");
  ASSERT_GE(starts.size(), 4u);
  ASSERT_EQ(ghosts.size(), starts.size() - 2);
  for (size_t i = 0; i < ghosts.size(); ++i)
    EXPECT_NEAR(ghosts[i]["t"].get<double>(), starts[i + 2]["t"].get<double>(), 0.05)
        << "with the start signal";
  EXPECT_NEAR(ghosts[0]["seconds"].get<double>(), v.times.at(1)[0], 0.15) << "the best run's length";
}

TEST(SimRecords, WithGhostsOffNoGhostSetsOffAndTheRaceIsTheSame) {
  const TwoVisits on = PlayLevelOneTwice("");
  const TwoVisits off = PlayLevelOneTwice("{\"at\": 0, \"prefs\": {\"GhostOff\": 1}}\n");
  EXPECT_TRUE(OfKind(off.ev, "ghost_started").empty());
  EXPECT_FALSE(OfKind(off.ev, "best").empty()) << "times are kept all the same";
  EXPECT_EQ(on.times, off.times) << "a ghost changes nothing in the race";
}

TEST(SimRecords, TheHomeViewPaysTheDailyRewardOnTheDaysSet) {
  TempFolder dir;
  const std::string db = dir.file("p.db");
  const std::string claim = dir.file(
      "claim.jsonl",
      "{\"on\": \"scene_loaded\", \"where\": {\"index\": 1}, \"after\": 0.5, \"click\": \"btnClaim\"}\n");
  auto coinsOn = [&](const std::string& day) {
    auto r = RunSim(fmt::format("--prefs {} --today {} --events --dump-prefs --max-seconds 2 --script {}", db,
                                day, claim));
    EXPECT_EQ(r.code, 0) << r.err;
    return LastJsonLine(r.out)["NumCoin"]["value"].get<int>();
  };
  EXPECT_EQ(coinsOn("2027-03-30"), 50);
  EXPECT_EQ(coinsOn("2027-03-31"), 125);
  EXPECT_EQ(coinsOn("2027-04-01"), 225);
  auto again =
      RunSim(fmt::format("--prefs {} --today 2027-04-01 --events --max-seconds 2 --script {}", db, claim));
  EXPECT_EQ(again.code, 2) << "claimed: the button is gone, so the script's click fails";

  auto bad = RunSim("--today 2027-13-01 --max-seconds 1");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--today needs a date as YYYY-MM-DD"), std::string::npos) << bad.err;
}

}  // namespace
