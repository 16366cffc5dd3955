// Whole races on level 10, the first level with every kind of hazard, played by the simulator's
// bots. Six runners race there, so a round has five places. Holding on without a look gets home only
// on level 1, which teaches letting go with a slow glove; later levels knock such a player back for
// good (the campaign checks).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/SimProcess.h"

namespace {

using sdtest::OfKind;
using sdtest::RunSim;

std::string Race(const std::string& bot, int seed = 1, int level = 10) {
  return fmt::format(
      "--start {} --events --seed {} --bot {} --script scripts/click_play.jsonl --max-seconds 150", level,
      seed, bot);
}

constexpr size_t kPlaces = 5;

TEST(SimRace, ASkilledPlayerRacesTheFieldToThePodium) {
  auto r = RunSim(Race("smart"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  ASSERT_EQ(OfKind(ev, "race_started").size(), 1u);
  auto places = OfKind(ev, "place_taken");
  ASSERT_EQ(places.size(), kPlaces) << r.out;
  for (size_t i = 0; i < kPlaces; ++i) EXPECT_EQ(places[i]["place"], static_cast<int>(i) + 1);
  bool aiHit = false;
  for (auto& h : OfKind(ev, "runner_hit")) aiHit |= h["name"] != "Player";
  EXPECT_TRUE(aiHit) << "the AI runners meet the hazards too";
  EXPECT_FALSE(OfKind(ev, "runner_stopped").empty()) << "and stop for the ones they see coming";
  // Every hit ends in a respawn, but for one that may still be on its way when the run stops.
  EXPECT_LE(OfKind(ev, "runner_hit").size() - OfKind(ev, "runner_respawned").size(), 1u);
  for (auto& h : OfKind(ev, "runner_hit")) EXPECT_NE(h["name"], "Player") << "a skilled player is never hit";
}

TEST(SimRace, AnIdlePlayerNeverMovesAndLoses) {
  auto r = RunSim(Race("idle"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto places = OfKind(ev, "place_taken");
  ASSERT_EQ(places.size(), kPlaces) << r.out;
  for (auto& p : places) EXPECT_FALSE(p["player"].get<bool>());
  EXPECT_EQ(OfKind(ev, "race_lost").size(), 1u);
}

TEST(SimRace, HoldingThroughTheTeachingLevelGetsThePlayerHitButThere) {
  // Play pressed at a moment that brings the runner to level 1's glove as it swings through.
  sdtest::TempFolder dir;
  const auto script = dir.path / "play.jsonl";
  std::ofstream(script) << R"({"on": "scene_loaded", "after": 1.08, "click": "btnPlay"})"
                        << "\n";
  auto r = RunSim("--start 1 --events --seed 1 --bot hold --max-seconds 60 --script " + script.string());
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  bool playerHit = false, playerPlaced = false;
  for (auto& h : OfKind(ev, "runner_hit")) playerHit |= h["name"] == "Player";
  for (auto& p : OfKind(ev, "place_taken")) playerPlaced |= p["player"].get<bool>();
  EXPECT_TRUE(playerHit);
  EXPECT_TRUE(playerPlaced) << r.out;
  EXPECT_TRUE(OfKind(ev, "race_lost").empty());
}

TEST(SimRace, TheSameSeedPlaysTheSameRace) {
  auto a = RunSim(Race("smart", 7));
  auto b = RunSim(Race("smart", 7));
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
