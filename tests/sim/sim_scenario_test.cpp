// Scenes played through the simulator, as a user or a designer would run them.
#include <gtest/gtest.h>

#include <regex>

#include "tests/sim/SimProcess.h"
#include "tests/support/FirstRun.h"

namespace {

using sdtest::OfKind;
using sdtest::RunSim;
using sdtest::TempFolder;

// Frame of the first log line containing `text`, or -1.
long FrameOfLog(const std::string& err, const std::string& text) {
  // Group 1 is the frame number and group 2 the message. The whole line has to match, so output of
  // another form is passed over. Frame numbers here have no sign, which leaves -1 free to mean
  // "not found".
  std::regex line(R"(\[\w+ frame (\d+)\] (.*))");
  std::istringstream in(err);
  std::string l;
  std::smatch m;
  while (std::getline(in, l))
    if (std::regex_match(l, m, line) && m[2].str().find(text) != std::string::npos)
      return std::stol(m[1].str());
  return -1;
}

TEST(SimScenario, FollowerCarriesAKinematicBodyThroughAPositionTriggerThenATriggerVolume) {
  auto r = RunSim("--scene scenes/demo/physics_spline.json --events --log --max-seconds 6");
  ASSERT_EQ(r.code, 0) << r.err;
  const long marker = FrameOfLog(r.err, "Runner: spline percent");
  // At 60 frames a second the marker's 16 units take 1.6 s, about frame 96, and the gate's 35
  // units take 3.5 s, about frame 210. The tolerances below leave room for the body's size and the
  // order of updates.
  const long gate = FrameOfLog(r.err, "'Gate' entered 'Runner'");
  // The marker sits a quarter along a ~64-unit course at 10 units/s; the gate about 35 units in.
  EXPECT_NEAR(marker, 97, 4) << r.err;
  EXPECT_NEAR(gate, 212, 6) << r.err;
  EXPECT_NE(FrameOfLog(r.err, "'Runner' entered 'Gate'"), -1) << "both sides are told";
}

TEST(SimScenario, AScriptedClickRunsTheButtonsBinding) {
  auto r =
      RunSim("--scene scenes/demo/ui.json --script scripts/demo_ui.jsonl --events --log --max-seconds 1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(OfKind(r.events(), "click").size(), 1u);
  // The click event shows that the button was hit; this log line shows that its binding ran.
  EXPECT_NE(FrameOfLog(r.err, "event: AudioManager.SoundClickButton on 'Sound'"), -1) << r.err;
}

TEST(SimScenario, PlayButtonRunsTheCountdownAndTheRaceStarts) {
  auto r = RunSim("--start 1 --events --script scripts/click_play.jsonl --max-seconds 6");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto countdown = OfKind(ev, "countdown");
  // The size is asserted before the images are indexed. The steps add up to about four seconds:
  // three images of one second each, the camera handover, then one more second to the start
  // signal, all within the six seconds of the run.
  ASSERT_EQ(countdown.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(countdown[static_cast<size_t>(i)]["image"], i);
  EXPECT_NEAR(countdown[1]["t"].get<double>() - countdown[0]["t"].get<double>(), 1.0, 0.02);
  EXPECT_NEAR(countdown[2]["t"].get<double>() - countdown[1]["t"].get<double>(), 1.0, 0.02);
  auto handover = OfKind(ev, "camera_handover");
  auto started = OfKind(ev, "race_started");
  ASSERT_EQ(handover.size(), 1u);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NEAR(handover[0]["t"].get<double>() - countdown[2]["t"].get<double>(), 1.0, 0.02);
  // Counted in frames: 60 of them are the second between the handover and the start, give or take
  // three.
  EXPECT_NEAR(started[0]["frame"].get<int>() - handover[0]["frame"].get<int>(), 60, 3);
}

TEST(SimScenario, ReplayWithTheCountdownAtOnce) {
  auto r = RunSim("--start 1 --events --script scripts/replay.jsonl --max-seconds 2");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto loads = OfKind(ev, "scene_loaded");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[1]["round"], 1);
  auto countdown = OfKind(ev, "countdown");
  ASSERT_FALSE(countdown.empty());
  // The countdown is measured from the second load, the one the replay causes. Two frames leave
  // time for the scene to start but not for a click on Play.
  EXPECT_LE(countdown[0]["frame"].get<int>() - loads[1]["frame"].get<int>(), 2) << "no click needed";
}

TEST(SimScenario, AFreshLaunchInitialisesTheStoreOnceAndOpensLevelOne) {
  TempFolder dir;
  const std::string db = dir.file("p.db");
  auto first = RunSim("--prefs " + db + " --start 0 --events --dump-prefs --max-seconds 1");
  ASSERT_EQ(first.code, 0) << first.err;
  auto loads = OfKind(first.events(), "scene_loaded");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0]["index"], 0);
  EXPECT_EQ(loads[1]["index"], 1);
  EXPECT_EQ(loads[1]["round"], 1);
  auto dump = nlohmann::json::parse(first.out.substr(first.out.find_last_of('\n', first.out.size() - 2) + 1));
  // The first-run keys, and the advert service's day check with today's date.
  auto expected = sdtest::FirstRunDump();
  // The day keys depend on the date of the run, so their types are checked and their values copied
  // into the expected dump. Comparing whole objects afterwards also catches a key too many or one
  // left out.
  expected["firstCheckDay"] = {{"type", "int"}, {"value", 1}};
  ASSERT_TRUE(dump.contains("LastDayPlay"));
  EXPECT_EQ(dump["LastDayPlay"]["type"], "string");
  expected["LastDayPlay"] = dump["LastDayPlay"];
  ASSERT_TRUE(dump.contains("LastDayNumber"));
  EXPECT_EQ(dump["LastDayNumber"]["type"], "int");
  expected["LastDayNumber"] = dump["LastDayNumber"];
  EXPECT_EQ(dump, expected);

  auto second = RunSim("--prefs " + db + " --start 0 --events --dump-prefs --max-seconds 1");
  ASSERT_EQ(second.code, 0) << second.err;
  // Each write to the store is logged as a prefs event, so an empty list means the second launch
  // found its keys in place and left them alone.
  EXPECT_TRUE(OfKind(second.events(), "prefs").empty()) << "a second launch writes nothing";
}

}  // namespace
