// One reset returns every piece of process-wide state to a fresh start: two simulator runs in one
// process play exactly as each does alone, whatever ran in between.
#include "engine/core/Reset.h"

#include <gtest/gtest.h>

#include <sstream>

#include "apps/sim/Simulator.h"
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
  EXPECT_EQ(alone, after);
  EXPECT_FALSE(gamemanager::Instance) << "the run's objects are gone with it";
  EXPECT_FALSE(playerScript::Instacne);
  EXPECT_FALSE(gamemanager::IsPlayGame);
  EXPECT_EQ(sd::Time::frameCount(), 0);
  EXPECT_FALSE(sd::PlayerPrefs::HasKey("NumCoin")) << "a fresh in-memory store";
}

}  // namespace
