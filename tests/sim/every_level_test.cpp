// Every scene of the build list played through the simulator: the start scene as a fresh launch,
// each level as a whole race with the skilled bot. In the sanitizer build the simulator is built
// with the address and undefined-behaviour sanitizers, so a report there fails the run. New levels
// join by being added to the build list.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/sim/SimProcess.h"

namespace {

using sdtest::OfKind;
using sdtest::RunSim;

std::vector<int> BuildIndices() {
  std::ifstream in(std::string(SD_SOURCE_DIR) + "/assets/settings.json");
  const auto settings = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> out;
  if (settings.is_object() && settings.contains("buildScenes"))
    for (size_t i = 0; i < settings["buildScenes"].size(); ++i) out.push_back(static_cast<int>(i));
  return out;
}

class EveryScene : public ::testing::TestWithParam<int> {};

TEST_P(EveryScene, PlaysThroughCleanly) {
  const int index = GetParam();
  auto r =
      RunSim(fmt::format("--start {} --events --seed 3 --bot smart --script scripts/click_play.jsonl "
                         "--max-seconds {}{}",
                         index, index == 0 ? 5 : 150, index == 0 ? "" : " --until place_taken"));
  EXPECT_EQ(r.code, 0) << r.err.substr(0, 4000);
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "[error frame"})
    EXPECT_EQ(r.err.find(report), std::string::npos) << report << "\n" << r.err.substr(0, 4000);
  auto ev = r.events();
  ASSERT_FALSE(OfKind(ev, "scene_loaded").empty());
  if (index == 0) {
    EXPECT_EQ(OfKind(ev, "scene_loaded").back()["index"], 1) << "a fresh launch opens level 1";
  } else {
    EXPECT_EQ(OfKind(ev, "race_started").size(), 1u) << r.out.substr(0, 4000);
    EXPECT_FALSE(OfKind(ev, "place_taken").empty()) << "the race reaches the podium";
  }
}

INSTANTIATE_TEST_SUITE_P(BuildList, EveryScene, ::testing::ValuesIn(BuildIndices()),
                         [](const auto& info) { return fmt::format("Scene{}", info.param); });

}  // namespace
