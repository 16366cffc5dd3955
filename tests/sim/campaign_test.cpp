// The campaign through the simulator, level by level: a skilled player wins both rounds in the
// winner's time the level's recipe intends, a player who never lets go loses round 1 of a later
// level, a player who never touches the screen loses round 1, and
// every AI runner reaches the podium by itself well within 180 s of game time (none waits for good
// behind a hazard). And the whole road: a fresh launch played from level 1 to the all-levels notice.
// (make balance plays every level over ten seeds; these runs keep to a few, for CI.)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/SimProcess.h"

namespace {

using nlohmann::json;
using sdtest::OfKind;
using sdtest::RunSim;

json Recipe(int level) {
  return json::parse(
      sdtest::ReadAll(fmt::format("{}/assets/courses/level{:02d}.json", SD_SOURCE_DIR, level)));
}

// Seconds from the start signal to each event of that kind.
std::vector<double> TimesOf(const std::vector<json>& events, const std::string& kind) {
  std::vector<double> out;
  double start = -1;
  for (const json& e : events) {
    if (e["event"] == "race_started") start = e["t"];
    if (e["event"] == kind && start >= 0) out.push_back(e["t"].get<double>() - start);
  }
  return out;
}

class Campaign : public ::testing::TestWithParam<int> {};

TEST_P(Campaign, ASkilledPlayerWinsBothRoundsInTheIntendedTime) {
  const int level = GetParam();
  const json recipe = Recipe(level);
  const double shortest = recipe["time"][0], longest = recipe["time"][1];
  for (int seed : {0, 1}) {
    SCOPED_TRACE(fmt::format("seed {}", seed));
    // Round 1, round 2 and on to the next level's first load.
    auto r =
        RunSim(fmt::format("--start {} --events --seed {} --bot smart --script scripts/level_road.jsonl "
                           "--ads fill=0 --max-seconds {}",
                           level, seed, 2 * longest + 60));
    ASSERT_EQ(r.code, level == 30 ? 2 : 0) << r.err;  // level 30 ends on Home, where the road clicks Next
    // This level's events: up to the next level's load.
    std::vector<json> ev;
    for (const json& e : r.events()) {
      if (e["event"] == "scene_loaded" && e["index"] != level) break;
      ev.push_back(e);
    }
    std::vector<std::string> screens;
    for (const json& e : ev)
      if ((e["event"] == "win_screen" || e["event"] == "loss_screen") && e["level"] == level)
        screens.push_back(
            fmt::format("{}{}", e["event"] == "win_screen" ? "won" : "lost", e["round"].get<int>()));
    ASSERT_GE(screens.size(), 2u) << r.out.substr(0, 3000);
    EXPECT_EQ(screens[0], "won1");
    EXPECT_EQ(screens[1], "won2");

    const auto places = TimesOf(ev, "place_taken");
    ASSERT_FALSE(places.empty());
    EXPECT_GE(places[0], shortest) << "the winner's time of round 1";
    EXPECT_LE(places[0], longest) << "the winner's time of round 1";
    for (const json& h : OfKind(ev, "runner_hit"))
      EXPECT_NE(h["name"], "Player") << "the skilled player is never hit";
  }
}

TEST_P(Campaign, WithoutAFingerRoundOneIsLostAndEveryAIRunnerReachesThePodium) {
  const int level = GetParam();
  const int ai = Recipe(level)["ai"];
  auto r = RunSim(
      fmt::format("--start {} --events --bot idle --script scripts/click_play.jsonl --until loss_screen "
                  "--max-seconds 200",
                  level));
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto losses = OfKind(ev, "loss_screen");
  ASSERT_EQ(losses.size(), 1u) << r.out.substr(0, 3000);
  EXPECT_EQ(losses[0]["round"], 1);
  const auto places = TimesOf(ev, "place_taken");
  ASSERT_EQ(static_cast<int>(places.size()), ai) << "every AI runner takes a place";
  EXPECT_LE(places.back(), 180) << "the last AI runner home";
  for (const json& p : OfKind(ev, "place_taken")) EXPECT_FALSE(p["player"].get<bool>());
}

// A player who never lets go, on later levels: round 1 is lost. Each case presses Play at its own
// moment after the load (as make balance's seeds do), one at which holding on is punished.
TEST(CampaignHold, APlayerWhoNeverLetsGoLosesRoundOneOfALaterLevel) {
  struct Case {
    int level, seed;
    double playAt;
  };
  sdtest::TempFolder dir;
  for (const Case& c :
       {Case{8, 2, 1.08}, Case{15, 0, 0.5}, Case{15, 3, 1.37}, Case{22, 8, 2.82}, Case{30, 0, 0.5}}) {
    SCOPED_TRACE(fmt::format("level {}, seed {}, Play at {} s", c.level, c.seed, c.playAt));
    const auto script = dir.path / fmt::format("play_{}_{}.jsonl", c.level, c.seed);
    std::ofstream(script) << fmt::format(R"({{"on": "scene_loaded", "after": {}, "click": "btnPlay"}})",
                                         c.playAt)
                          << "\n";
    auto r = RunSim(
        fmt::format("--start {} --events --seed {} --bot hold --script {} --until win_screen,loss_screen "
                    "--max-seconds 200",
                    c.level, c.seed, script.string()));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ev = r.events();
    ASSERT_EQ(OfKind(ev, "loss_screen").size(), 1u) << "round 1 lost";
    EXPECT_TRUE(OfKind(ev, "win_screen").empty());
    EXPECT_FALSE(OfKind(ev, "runner_hit").empty());
    for (const json& p : OfKind(ev, "place_taken")) EXPECT_FALSE(p["player"].get<bool>());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Campaign, ::testing::Range(1, 31),
                         [](const auto& info) { return fmt::format("Level{:02d}", info.param); });

// A fresh launch, Next after every win: level 1 to level 30, the all-levels notice, LevelMax 30
// stored; the next launch brings it back to 29 and opens level 30.
TEST(CampaignRoad, AFreshLaunchPlaysEveryLevelToTheAllLevelsNotice) {
  sdtest::TempFolder dir;
  const std::string db = (dir.path / "p.db").string();
  auto r =
      RunSim("--prefs " + db +
             " --start 0 --events --bot smart --script scripts/level_road.jsonl --until notice --dump-prefs "
             "--max-seconds 7200");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto notices = OfKind(ev, "notice");
  ASSERT_EQ(notices.size(), 1u) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_EQ(notices[0]["text"],
            "Congratulations! You have finished every level.\nNew levels are coming soon.");
  std::vector<int> firstRounds;
  for (const json& e : OfKind(ev, "scene_loaded"))
    if (e.value("round", 0) == 1 && (firstRounds.empty() || firstRounds.back() != e["index"]))
      firstRounds.push_back(e["index"]);
  std::vector<int> all(30);
  for (int i = 0; i < 30; ++i) all[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(firstRounds, all) << "every level in turn, none lost";
  const auto lines = sdtest::Lines(r.out);
  const json stored = json::parse(lines.back());
  EXPECT_EQ(stored["LevelMax"]["value"], 30) << lines.back();

  auto next = RunSim("--prefs " + db + " --start 0 --events --dump-prefs --max-seconds 1");
  ASSERT_EQ(next.code, 0) << next.err;
  auto loads = OfKind(next.events(), "scene_loaded");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["index"], 30);
  EXPECT_EQ(json::parse(sdtest::Lines(next.out).back())["LevelMax"]["value"], 29);
}

}  // namespace
