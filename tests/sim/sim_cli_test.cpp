/*
 * Drives the simulator's command line with flags, scenes and scripts, mostly as a child process,
 * and checks its exit code, its stderr and the events or store dump on stdout. Refused input and
 * faults met while running both end with status 2, while a store that cannot be used only brings a
 * message and the run still ends with 0. The input files are written into a temporary folder that
 * each test owns and that has to outlive its runs. The test of the log limit is the exception: it
 * calls BoundedLines directly, in this process.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/common/play/Session.h"
#include "tests/sim/SimProcess.h"

namespace {

using sdtest::RunSim;
using sdtest::TempFolder;

TEST(SimCli, HelpAndBadFlags) {
  auto help = RunSim("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* flag : {"--prefs", "--start", "--seed", "--dt", "--max-seconds", "--script", "--bot",
                           "--until", "--events", "--log", "--dump-prefs"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;

  struct Case {
    const char* args;
    const char* message;
  };
  // RunSim goes through a shell, so '' arrives as a real but empty argument, unlike the bare --dt,
  // which has no value at all. The frame limit is on the quotient of the two times: 600 / 1e-300
  // is about 6e302 frames, and 1e300 / 0.001 is about 1e303, both far above 20000000.
  for (const Case& c :
       {Case{"--bogus", "unknown flag '--bogus'"}, Case{"--dt 0", "--dt needs seconds"},
        Case{"--dt", "--dt needs a value"}, Case{"--start x", "--start needs a build index"},
        Case{"--bot nobody", "no bot named 'nobody'"}, Case{"--start 99", "no scene with build index 99"},
        Case{"--script missing.jsonl", "--script: missing.jsonl: cannot open file"},
        Case{"--script ''", "--script needs a file path"},
        Case{"--scene ''", "--scene needs a scene file below the assets folder"},
        Case{"--script scripts", "--script: scripts: is a folder, not a file"},
        Case{"--dt 1e-300", "--dt 1e-300 with --max-seconds 600 makes more than 20000000 frames"},
        Case{"--dt 0.001 --max-seconds 1e300", "makes more than 20000000 frames"}}) {
    auto r = RunSim(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << " -> " << r.err;
  }
}

TEST(SimCli, FilesThatAreNotPlainOrTooLargeAreRefusedBeforeReadingWithOneMessage) {
  namespace fs = std::filesystem;
  TempFolder dir;
  // An assets folder like the real one, whose prefabs also hold a link to an endless device.
  const fs::path assets = dir.path / "assets";
  // prefabs is made as a real folder and its entries are linked one by one. Were the folder itself
  // a link, zero.json would be created in the source tree.
  fs::create_directories(assets / "prefabs");
  for (const auto& e : fs::directory_iterator(SD_SOURCE_DIR "/assets"))
    if (e.path().filename() != "prefabs") fs::create_symlink(e.path(), assets / e.path().filename());
  for (const auto& e : fs::directory_iterator(SD_SOURCE_DIR "/assets/prefabs"))
    fs::create_symlink(e.path(), assets / "prefabs" / e.path().filename());
  fs::create_symlink("/dev/zero", assets / "prefabs" / "zero.json");
  // The scene file itself is plain and small; the device is reached only through its prefab, so
  // this case shows that nested files are checked as well.
  const std::string linked = dir.file("linked.json", R"({"objects": [{"prefab": "prefabs/zero.json"}]})");
  const std::string big = (dir.path / "big.json").string();
  std::ofstream(big) << "{}";
  // 5 << 20 is 5242880 bytes, above the limit of 4 MB. The file must exist before it can be
  // resized, hence the write just before.
  fs::resize_file(big, 5 << 20);  // sparse: nothing of it is read

  struct Case {
    std::string args;
    std::string message;
    std::string env;
  };
  const Case cases[] = {
      {"--scene /dev/zero", "/dev/zero: is not a regular file"},
      {"--script /dev/zero", "--script: /dev/zero: is not a regular file"},
      {"--scene " + dir.path.string(), dir.path.string() + ": is a folder, not a file"},
      {"--scene " + big, big + ": is larger than 4 MB"},
      {"--script " + big, big + ": is larger than 4 MB"},
      {"--scene " + linked, "prefabs/zero.json: is not a regular file", "SD_ASSETS=" + assets.string()},
      {"--validate ''", "--validate: an empty name is neither a build index nor a scene file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // /dev/zero has no end, so a quick exit shows that the kind of file is checked before its
    // content is read.
    const auto start = std::chrono::steady_clock::now();
    auto r = RunSim(c.args + " --max-seconds 0.1", c.env);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(sdtest::Lines(r.err).size(), 1u) << "one message: " << r.err;
  }
  // A folder given as the store is named as one, and the run plays on with a store in memory.
  auto r = RunSim("--max-seconds 0.1 --prefs " + dir.path.string());
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("cannot use '" + dir.path.string() + "' as the store file (it is a folder)"),
            std::string::npos)
      << r.err;
  // The reason given must be the folder, not a general input/output error from further down.
  EXPECT_EQ(r.err.find("I/O"), std::string::npos) << r.err;
}

TEST(SimCli, ASceneWithMoreRigidBodiesThanAnyLevelIsRefusedWithinASecond) {
  TempFolder dir;
  // Bodies piled on one spot: every pair touches. 256 still load (a level holds a few dozen).
  auto pile = [&](int n) {
    // All n bodies share the position (0, 1, 0), so the touching pairs number n * (n - 1) / 2:
    // 1999000 for 2000 bodies, but 32640 for 256.
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}});
    for (int i = 0; i < n; ++i)
      objects.push_back({{"name", fmt::format("B{}", i)},
                         {"position", {0, 1, 0}},
                         {"components", {{{"type", "Rigidbody"}}, {{"type", "SphereCollider"}}}}});
    // The count is part of the file name, so the two piles do not overwrite each other and the
    // expected message can rebuild the path as pile2000.json.
    return dir.file(fmt::format("pile{}.json", n), nlohmann::json{{"objects", objects}}.dump());
  };
  // Within a second, start-up included (the slower sanitizer builds get more).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr auto kWithin = std::chrono::seconds(5);
#else
  constexpr auto kWithin = std::chrono::seconds(1);
#endif
  // The clock starts before pile(2000) is called, so building and writing the scene file counts
  // towards the limit too.
  const auto start = std::chrono::steady_clock::now();
  auto bomb = RunSim("--max-seconds 1 --scene " + pile(2000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWithin);
  EXPECT_EQ(bomb.code, 2);
  EXPECT_EQ(bomb.err, "stickdash-sim: " + (dir.path / "pile2000.json").string() +
                          ": the scene makes 2000 Rigidbody components; a scene may hold at most 256 (every "
                          "pair of overlapping bodies costs memory)\n");
  // Exactly the limit must still load; a check that refused at 256 rather than above it would fail
  // here.
  auto most = RunSim("--max-seconds 0.1 --scene " + pile(256));
  EXPECT_EQ(most.code, 0) << most.err;
}

TEST(SimCli, ScriptErrorsAreReportedWithTheirLine) {
  TempFolder dir;
  struct Case {
    const char* script;
    const char* message;
    bool errorEvent;  // found while running rather than while reading
  };
  // The number after the first colon is the script line, and blank lines count: the preference
  // case opens with an empty line and so reports :2:. The numbers are picked to overflow their
  // type: 4294967297 is 2^32 + 1, which would turn into 1 if cut to 32 bits, 1e39 is above the
  // largest float (about 3.4e38) and 1e400 above the largest double (about 1.8e308).
  const Case cases[] = {
      {"{\"at\": 0, \"pointer\": \"down\"}\nnot json\n", ":2: not a JSON object", false},
      {"{\"at\": 0, \"on\": \"x\", \"pointer\": \"up\"}\n",
       ":1: a line needs exactly one of \"at\" and \"on\"", false},
      {"{\"at\": 0, \"pointer\": \"sideways\"}\n", ":1: \"pointer\" must be", false},
      {"{\"at\": 0.1, \"call\": \"NoSuchType.Op\"}\n", ":1: cannot call \"NoSuchType.Op\": no component type",
       true},
      {"{\"on\": \"scene_loaded\", \"click\": \"NoButton\"}\n", ":1: cannot click \"NoButton\"", true},
      {"{\"on\": \"scene_loaded\", \"click\": \"Transform.position\"}\n",
       ":1: cannot click \"Transform.position\": field 'Transform.position' is not a reference", true},
      {"{\"at\": 1e400, \"pointer\": \"down\"}\n", ":1:8: number 1e400 is beyond the range of a double",
       false},
      {"\n{\"at\": 0, \"prefs\": {\"NumCoin\": 4294967297}}\n",
       ":2: preference \"NumCoin\": 4294967297 does not fit a stored integer (-2147483648 to 2147483647)",
       false},
      {"{\"at\": 0, \"prefs\": {\"MusicVolum\": 1e39}}\n",
       ":1: preference \"MusicVolum\": 1e+39 is beyond the range of a stored float", false},
      {"{\"at\": 0, \"call\": \"gamemanager.StartGameMethod\", \"arg\": 99999999999}\n", ":1: cannot call",
       true},
      // Its own write raises the event it waits for: stopped within the frame, not spinning in it.
      {"{\"on\": \"prefs\", \"every\": true, \"prefs\": {\"a\": 1}}\n{\"at\": 0.1, \"prefs\": {\"b\": 1}}\n",
       ":1: script lines ran more than 10000 times in one frame", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case reuses the name s.jsonl; opening it for writing empties it, so nothing of the
    // previous script remains.
    const std::string path = dir.file("s.jsonl", c.script);
    auto r = RunSim("--events --max-seconds 1 --script " + path);
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " -> " << r.err;
    // Both kinds of fault give status 2 and a message on stderr. Only one met while running also
    // appears as an "error" event, which is why the run needs --events.
    bool sawError = false;
    for (auto& e : r.events()) sawError |= e["event"] == "error";
    EXPECT_EQ(sawError, c.errorEvent) << c.script;
  }
  // "Type.field" clicks the object the field refers to; this one is a panel, not a button.
  const std::string path =
      dir.file("s.jsonl", "{\"on\": \"scene_loaded\", \"click\": \"canvasmanager.menuPanel\"}\n");
  auto r = RunSim("--start 1 --events --max-seconds 1 --script " + path);
  EXPECT_NE(r.err.find("cannot click \"canvasmanager.menuPanel\": object 'Canvas/menuPanel' has no Button"),
            std::string::npos)
      << r.err;
}

TEST(SimCli, ScriptedPreferenceWritesPersistAndADamagedStoreIsSetAside) {
  TempFolder dir;
  // With no text given, file() only returns the path and creates nothing, so the first run starts
  // without a store.
  const std::string db = dir.file("p.db");
  const std::string script =
      dir.file("s.jsonl",
               "{\"at\": 0.2, \"prefs\": {\"NumCoin\": 150, \"MusicVolum\": 0.5}}\n"
               "{\"on\": \"prefs\", \"where\": {\"key\": \"NumCoin\"}, \"after\": 0.1, "
               "\"prefs\": {\"LastDayPlay\": \"x\"}}\n");
  auto first = RunSim("--scene scenes/demo/core.json --events --dump-prefs --max-seconds 1 --prefs " + db +
                      " --script " + script);
  ASSERT_EQ(first.code, 0) << first.err;
  std::vector<std::string> kinds;
  // An event with a key becomes "prefs:NumCoin", others just their kind, so one comparison checks
  // both the order and the keys.
  for (auto& e : first.events())
    kinds.push_back(e.contains("key")
                        ? fmt::format("{}:{}", e["event"].get<std::string>(), e["key"].get<std::string>())
                        : e["event"].get<std::string>());
  // The two writes of the first script line come in key order, MusicVolum before NumCoin, though
  // the script names NumCoin first. LastDayPlay follows at about 0.3 s: the NumCoin write at 0.2 s
  // plus the delay of 0.1 s.
  EXPECT_EQ(kinds, (std::vector<std::string>{"scene_loaded", "prefs:MusicVolum", "prefs:NumCoin",
                                             "prefs:LastDayPlay"}));

  auto second = RunSim("--scene scenes/demo/core.json --dump-prefs --max-seconds 0.1 --prefs " + db);
  ASSERT_EQ(second.code, 0) << second.err;
  // This run has no --events, so stdout holds the dump alone and can be parsed whole. It has no
  // script either, so the values can only come from the store.
  auto dump = nlohmann::json::parse(second.out);
  EXPECT_EQ(dump["NumCoin"], (nlohmann::json{{"type", "int"}, {"value", 150}}));
  EXPECT_EQ(dump["LastDayPlay"]["value"], "x");

  dir.file("p.db", "this is not a database, just some bytes");
  auto damaged = RunSim("--scene scenes/demo/core.json --dump-prefs --max-seconds 0.1 --prefs " + db);
  EXPECT_EQ(damaged.code, 0);
  EXPECT_NE(damaged.err.find("moved it to"), std::string::npos) << damaged.err;
  // The run goes on with an empty store: nothing of the earlier values is left in the dump.
  EXPECT_EQ(nlohmann::json::parse(damaged.out), nlohmann::json::object());
}

TEST(SimCli, AGameThatAsksForASceneOutsideTheBuildListEndsTheRunWithStatus2) {
  TempFolder dir;
  // A level button for level 99: the game asks for a build index the list does not have.
  const std::string scene = dir.file(
      "s.json", R"({"objects": [{"name": "b", "components": [{"type": "ButtonLevel", "index": 98}]}]})");
  const std::string script =
      dir.file("s.jsonl", "{\"at\": 0.1, \"call\": \"ButtonLevel.OnButtonLevelClick\"}\n");
  auto r = RunSim("--events --max-seconds 2 --scene " + scene + " --script " + script);
  // The bad index comes up only at 0.1 s, when the scripted click asks for 98 + 1, so this is a
  // fault of the running game and not of the flags.
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("no scene with build index 99"), std::string::npos) << r.err;
}

TEST(SimCli, RepeatedLogLinesArePrintedOnceWithACountAndTheLogIsBounded) {
  std::ostringstream out;
  {
    sd::sim::BoundedLines lines(out);
    // The first of the 5000 equal lines is printed and the other 4999 are only counted, although
    // their frame numbers differ. The different line that follows brings out the count.
    for (int frame = 1; frame <= 5000; ++frame) lines.Line("warning", frame, "the same thing again");
    lines.Line("error", 5001, "something else");
    for (int i = 0; i < 1000; ++i) lines.Line("error", 6000 + i, fmt::format("fault {}", i));
    lines.Flush();
  }
  std::vector<std::string> got;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) got.push_back(line);
  // The two extra lines are the notes on repeats and on lines left out, which do not count towards
  // the limit. The warning and "something else" use two places, so kMaxLogLines - 2 faults fit:
  // with a limit of 200, 198 would be printed and 802 left out.
  ASSERT_EQ(got.size(), static_cast<size_t>(sd::sim::kMaxLogLines) + 2);
  EXPECT_EQ(got[0], "[warning frame 1] the same thing again");
  EXPECT_EQ(got[1], "[the line above repeated 4999 more times, up to frame 5000]");
  EXPECT_EQ(got[2], "[error frame 5001] something else");
  EXPECT_EQ(got.back(), fmt::format("[{} more log lines left out after the first {}]",
                                    1000 - (sd::sim::kMaxLogLines - 2), sd::sim::kMaxLogLines));
}

TEST(SimCli, UntilStopsAtTheFirstEventOfItsKind) {
  TempFolder dir;
  const std::string script =
      dir.file("s.jsonl", "{\"at\": 0.5, \"prefs\": {\"a\": 1}}\n{\"at\": 0.7, \"prefs\": {\"b\": 2}}\n");
  auto r = RunSim("--scene scenes/demo/core.json --events --until prefs --script " + script);
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  // The load of the scene and the write at 0.5 s; the write at 0.7 s must not appear, as the run
  // has stopped by then.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev.back()["key"], "a");
  EXPECT_NEAR(ev.back()["t"].get<double>(), 0.5, 1e-6);
}

}  // namespace
