// One reset returns every piece of process-wide state to a fresh start: two simulator runs in one
// process play exactly as each does alone, whatever ran in between.
#include "engine/core/Reset.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/sim/Flags.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerScript.h"

namespace {

std::string Play(std::vector<std::string> args) {
  args.insert(args.begin(), "stickdash-sim");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::string error;
  auto options = sd::sim::ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
  EXPECT_TRUE(options) << error;
  std::ostringstream out, err;
  EXPECT_EQ(sd::sim::Run(*options, out, err), 0) << err.str();
  return out.str();
}

TEST(ResetAll, TwoScenarioRunsBackToBackInOneProcessDoNotLeakIntoEachOther) {
  const std::vector<std::string> race = {"--start",
                                         "1",
                                         "--events",
                                         "--bot",
                                         "smart",
                                         "--seed",
                                         "2",
                                         "--script",
                                         "scripts/click_play.jsonl",
                                         "--max-seconds",
                                         "30"};
  const std::string alone = Play(race);
  // A different run in between: another seed and bot, a replay that leaves the round statics set,
  // store writes and a stretched clock.
  Play({"--start", "1", "--events", "--bot", "hold", "--seed", "9", "--script", "scripts/replay.jsonl",
        "--max-seconds", "25", "--dt", "0.05"});
  const std::string after = Play(race);
  // Two empty logs would be equal too: this one is a race that got going.
  EXPECT_NE(alone.find("\"event\":\"race_started\""), std::string::npos) << alone.substr(0, 2000);
  EXPECT_NE(alone.find("\"event\":\"place_taken\""), std::string::npos) << alone.substr(0, 2000);
  EXPECT_EQ(alone, after);
  EXPECT_FALSE(gamemanager::Instance) << "the run's objects are gone with it";
  EXPECT_FALSE(playerScript::Instacne);
  EXPECT_FALSE(gamemanager::IsPlayGame);
  EXPECT_EQ(sd::Time::frameCount(), 0);
  EXPECT_FALSE(sd::PlayerPrefs::HasKey("NumCoin")) << "a fresh in-memory store";
}

// A run that stops in round 2 leaves the round statics as round 2 set them (the count of AI runners
// knocked out among them): the next run's round 1 must still be followed by its own round 2, not by
// the next level.
TEST(ResetAll, ARunStoppedInRoundTwoLeavesTheNextRunItsOwnRoundTwo) {
  const std::vector<std::string> road = {
      "--start", "1",      "--events",      "--bot", "smart", "--script", "scripts/level_road.jsonl",
      "--ads",   "fill=0", "--max-seconds", "30"};
  const std::string first = Play(road);
  EXPECT_NE(first.find("\"scene_loaded\",\"index\":1,\"round\":2"), std::string::npos)
      << "the run stops in round 2";
  EXPECT_EQ(first.find("\"scene_loaded\",\"index\":2,"), std::string::npos) << "before the next level";
  EXPECT_EQ(Play(road), first);
}

}  // namespace
