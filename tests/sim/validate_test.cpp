// The scene validator (stickdash-sim --validate): the committed scenes pass, and each kind of
// scene-data fault in a level or the start scene is reported on one line naming the scene, the
// object and what is wrong, with exit status 1.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <regex>

#include "tests/sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sdtest::RunSim;
using ::testing::ElementsAre;

// An assets folder that is the real one but for one extra scene file, "bad.json".
struct Overlay {
  sdtest::TempFolder dir;
  // Entries are linked whole, folders included, so nothing may be written below them: that would
  // change the real assets. The scene goes in beside the links, as a new name at the top.
  explicit Overlay(const json& scene) {
    for (const auto& entry : fs::directory_iterator(fs::path(SD_SOURCE_DIR) / "assets"))
      fs::create_symlink(entry.path(), dir.path / entry.path().filename());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Validate starts the simulator that reads the file.
    std::ofstream(dir.path / "bad.json") << scene.dump(1);
  }
  // The folder must still be there while the simulator runs. In `Overlay(x).Validate()` it is,
  // since the temporary lives to the end of the full expression.
  sdtest::SimRun Validate() const {
    return RunSim("--validate bad.json", "STICKDASH_ASSETS=" + dir.path.string());
  }
};

json Scene(const std::string& file) {
  return json::parse(sdtest::ReadAll(std::string(SD_SOURCE_DIR) + "/assets/" + file));
}

// The scene object with this name, searched through every object's children.
json* Find(json& objects, const std::string& name) {
  // Depth first: an object is tested before its children, and its children before its next
  // sibling, so with a duplicate name the first in that order wins. The pointer goes into the
  // caller's tree, so cases can edit through it, but adding or erasing elements in the same array
  // may leave it dangling.
  for (json& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
      if (json* in = Find(o["children"], name)) return in;
  }
  // Most callers dereference the result unchecked, so the names they pass must exist in the
  // committed scene.
  return nullptr;
}

// Progress bar k, added to the canvas prefab's distance meter.
json& Bar(json& objects, int k) { return (*Find(objects, "Canvas"))["add"]["uIPanel/DistanceMeter"][k]; }

// Gives the first component of this type, by reference, so that a case can spoil it in place. A
// missing one throws, which fails the test with the type's name instead of quietly editing
// nothing.
json& Component(json& object, const std::string& type) {
  for (json& c : object["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("no component " + type);
}

// The course path is taken by position, as the first child of "Course", and not by name.
json& Path(json& objects) { return Component(Find(objects, "Course")->at("children")[0], "SplinePath"); }

// The percent along the path of the path point nearest to `at`, measured along the points.
double PercentNear(json& objects, const json& at) {
  // First pass: along[i] is the summed straight-line length from point 0 to point i. Points at 0,
  // 3 and 10 on a line give {0, 3, 10}, and a position nearest the second point then gives 3 / 10
  // = 0.3.
  const json& points = Path(objects)["points"];
  std::vector<double> along{0};
  for (size_t i = 1; i < points.size(); ++i) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += std::pow(points[i][k].get<double>() - points[i - 1][k].get<double>(), 2);
    along.push_back(along.back() + std::sqrt(d));
  }
  // Second pass: squared distances are enough to find the nearest point, so no root is taken. On a
  // tie the earlier point stays, as the comparison is strict.
  size_t best = 0;
  double nearest = 1e9;
  for (size_t i = 0; i < points.size(); ++i) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += std::pow(points[i][k].get<double>() - at[k].get<double>(), 2);
    if (d < nearest) nearest = d, best = i;
  }
  // A fraction from 0 to 1, the scale of the triggers' "percent". Chords are a little shorter than
  // the curve, so the result is good for placing something well inside a zone but not for
  // predicting the validator's exact figures.
  return along[best] / along.back();
}

// The percent of the first course event calling `op`.
double EventAt(json& objects, const std::string& op) {
  // "First" means first in file order. An operation is either a bare string or an object with an
  // "op", and the string form has to be tested first because a string can't be indexed by key.
  for (const json& t : Path(objects)["triggers"])
    for (const json& o : t["operations"])
      if ((o.is_string() ? o.get<std::string>() : o["op"].get<std::string>()) == op) return t["percent"];
  throw std::runtime_error("no course event " + op);
}

// A number as the validator writes it.
std::string Number(double v) { return fmt::format("{:.5g}", v); }

// Runs on the real assets, without an overlay. Faults go to standard output, which must stay
// empty, and the summary goes to standard error. Adding a scene to the build changes the count
// expected here.
TEST(Validator, EveryBuildSceneIsSound) {
  auto r = RunSim("--validate");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("31 scenes checked, no faults"), std::string::npos) << r.err;
}

// Whether `line` is the whole of `expected`, where each "{n}" stands for a number the test can only
// approximate (where along the curved path a volume lies).
bool Matches(const std::string& line, const std::string& expected) {
  // Builds a regular expression from the expected text: "({n} to {n})" becomes an escaped bracket,
  // a number, " to ", a number and an escaped bracket.
  std::string pattern;
  for (size_t i = 0; i < expected.size(); ++i) {
    // This has to come before the escaping below, which would otherwise turn the placeholder's
    // braces into literal ones.
    if (expected.compare(i, 3, "{n}") == 0) {
      pattern += "[0-9.e+-]+";
      // Two here and one from the loop step over the three characters of "{n}".
      i += 2;
      continue;
    }
    if (std::strchr(".^$|()[]{}*+?\\", expected[i])) pattern += '\\';
    pattern += expected[i];
  }
  // regex_match needs the whole line to fit, so extra text at either end fails.
  return std::regex_match(line, std::regex(pattern));
}

// The whole output of a spoilt scene, each line without its "bad.json: ": most faults are one line.
struct Expected {
  // Needed beside the std::string constructor: a literal in the case table would otherwise take
  // two user-defined conversions, to string and then to Expected, and C++ allows only one
  // implicitly.
  Expected(const char* line) : lines{line} {}                        // NOLINT: a case's one line
  Expected(std::string line) : lines{std::move(line)} {}             // NOLINT
  Expected(std::vector<std::string> all) : lines(std::move(all)) {}  // NOLINT
  std::vector<std::string> lines;
};

TEST(Validator, NamesTheSceneTheObjectAndTheFaultInALevel) {
  // Level 10 has every kind of hazard: what its scene holds, for the faults made in it below.
  json level = Scene("scenes/levels/level10.json");
  // A reference into `level`, which stays unspoilt: the values below are read from the sound scene
  // and then used both to make faults and to word the expected lines.
  json& objects = level["objects"];
  const int respawns =
      static_cast<int>(Component(*Find(objects, "gamemanager"), "gamemanager")["respawnPos"].size());
  std::string ball;
  // Searches top-level objects only and has no break, so the last ball is the one used. The cases
  // look it up by name, hence the assertion after the loop.
  for (const json& o : objects)
    if (o.value("prefab", "") == "prefabs/hazards/ball.json") ball = o["name"];
  ASSERT_FALSE(ball.empty());
  // The midpoint of the first tunnel is certain to lie inside it. A case writes it to
  // respawnPos[3], which the validator reports as point 4, since it counts from 1.
  const double tunnelFrom = EventAt(objects, "CrawlEnter"), tunnelTo = EventAt(objects, "CrawlExit");
  const double tunnel = (tunnelFrom + tunnelTo) / 2;
  // Halfway between the path points nearest to the "swim" and "run" volumes. The zone's own limits
  // are only approximated here, so that case's expected line has "{n}" for them.
  const double water = (PercentNear(objects, (*Find(objects, "swim"))["position"]) +
                        PercentNear(objects, (*Find(objects, "run"))["position"])) /
                       2;
  const double crouch = EventAt(objects, "SetCrouchTime");
  const double firstEvent = Path(objects)["triggers"][0]["percent"];

  struct Case {
    std::string what;
    // Gets the "objects" array of a copy of the level and makes the fault in it.
    std::function<void(json& objects)> spoil;
    // All the output the fault causes, in the validator's order; an extra line fails the case too.
    Expected lines;
  } cases[] = {
      {"two participant containers",
       [](json& o) {
         // The added container has no children. One edit therefore gives two lines: the doubled
         // name, and six bars against 0 runners.
         o.push_back({{"name", "partcipants"}});
       },
       std::vector<std::string>{
           "(scene): has 2 objects named \"partcipants\"",
           // the validator reads the runners from the first, which holds none
           "Canvas/uIPanel/DistanceMeter: holds 6 progress bars for 0 runners; it needs one each"}},
      {"an AI runner first",
       [](json& o) {
         // Names move with the objects while the bars stay bound by path, so this swap gives eight
         // lines: three for each of the two runners and one for each of bars 0 and 1.
         std::swap((*Find(o, "partcipants"))["children"][0], (*Find(o, "partcipants"))["children"][1]);
       },
       std::vector<std::string>{
           "partcipants/AI1: child 0 of \"partcipants\" must be tagged \"Player\", not \"AI\"",
           "partcipants/AI1: the player's runner has no playerScript",
           "partcipants/AI1: has no playerForce for the finish stretch",
           "partcipants/Player: child 1 of \"partcipants\" must be tagged \"AI\", not \"Player\"",
           "partcipants/Player: an AI runner has no enemyscript",
           "partcipants/Player: has no enemyforce for the finish stretch",
           "Canvas/uIPanel/DistanceMeter/Bar0: bar 0 is bound to 'partcipants/Player', not to runner 0 "
           "('partcipants/AI1')",
           "Canvas/uIPanel/DistanceMeter/Bar1: bar 1 is bound to 'partcipants/AI1', not to runner 1 "
           "('partcipants/Player')"}},
      {"child 1 not an AI", [](json& o) { (*Find(o, "AI1"))["set"][":tag"] = "Untagged"; },
       "partcipants/AI1: child 1 of \"partcipants\" must be tagged \"AI\", not \"Untagged\""},
      {"a bar too few", [](json& o) { (*Find(o, "Canvas"))["add"]["uIPanel/DistanceMeter"].erase(5); },
       "Canvas/uIPanel/DistanceMeter: holds 5 progress bars for 6 runners; it needs one each"},
      {"a bar bound to another runner",
       [](json& o) { Bar(o, 1)["set"][":SliderScript.Player"] = "partcipants/AI2"; },
       "Canvas/uIPanel/DistanceMeter/Bar1: bar 1 is bound to 'partcipants/AI2', not to runner 1 "
       "('partcipants/AI1')"},
      {"a bar bound to nothing", [](json& o) { Bar(o, 3)["set"][":SliderScript.Player"] = nullptr; },
       "Canvas/uIPanel/DistanceMeter/Bar3: SliderScript.Player is not set: the bar is bound to no runner"},
      {"the platforms together",
       [](json& o) { (*Find(o, "PlatformB"))["position"] = (*Find(o, "PlatformA"))["position"]; },
       [] {
         // The bars share the two platforms, so one edit is reported once for each of the level's
         // six bars.
         std::vector<std::string> bars;
         for (int k = 0; k < 6; ++k)
           bars.push_back(
               fmt::format("Canvas/uIPanel/DistanceMeter/Bar{}: SliderScript.PlatformA and PlatformB "
                           "lie together: the bar would never move",
                           k));
         return bars;
       }()},
      {"no distance meter",
       [](json& o) { (*Find(o, "Canvas"))["set"][":canvasmanager.distanceMeter"] = nullptr; },
       "Canvas: canvasmanager.distanceMeter is not set: the race would have no standings"},
      {"a volume naming no respawn point", [&](json& o) { (*Find(o, ball))["set"]["Ball:name"] = "40"; },
       ball + "/40: a hazard volume's name must be the number of a respawn point, 1 to " +
           std::to_string(respawns) + ", not \"40\""},
      {"a respawn point in the crawl tunnel",
       [&](json& o) { Component(*Find(o, "gamemanager"), "gamemanager")["respawnPos"][3] = tunnel; },
       "gamemanager: respawn point 4 (" + Number(tunnel) + ") lies in a crawl tunnel (" + Number(tunnelFrom) +
           " to " + Number(tunnelTo) + "): a runner hit after it would come back there"},
      {"a respawn point in the water",
       [&](json& o) { Component(*Find(o, "gamemanager"), "gamemanager")["respawnPos"][3] = water; },
       "gamemanager: respawn point 4 (" + Number(water) +
           ") lies in water ({n} to {n}): a runner hit after it would "
           "come back there"},
      {"too few names",
       [](json& o) {
         // Five names against 5 + 8 = 13 needed.
         Component(*Find(o, "gamemanager"), "gamemanager")["randomNames"] = {"A", "B", "C", "D", "E"};
       },
       "gamemanager: gamemanager.randomNames holds 5 names; 5 AI runners need at least 13 (eight more than "
       "the runners)"},
      {"the start camera untagged",
       [](json& o) { (*Find(o, "Cameras"))["set"]["StartCamera:tag"] = "Untagged"; },
       "Cameras/StartCamera: the start camera must be the one object tagged \"MainCamera\" (the countdown "
       "hands over "
       "from it)"},
      {"no race camera",
       [](json& o) { (*Find(o, "Cameras"))["set"]["StartCamera:CameraFollow.nextCamera"] = nullptr; },
       "Cameras/StartCamera: CameraFollow.nextCamera is not set: the start camera hands over to no race "
       "camera"},
      {"no win orbit",
       [](json& o) { (*Find(o, "Cameras"))["set"]["RaceCamera:CameraFollow.cameraRotate"] = nullptr; },
       "Cameras/RaceCamera: CameraFollow.cameraRotate is not set (the win orbit's first pose)"},
      {"no last pose",
       [](json& o) { (*Find(o, "Cameras"))["set"]["RaceCamera:CameraFollow.lastPos"] = nullptr; },
       "Cameras/RaceCamera: CameraFollow.lastPos is not set (the win orbit's last pose)"},
      {"a course event no runner answers",
       [](json& o) {
         // The braces make an array of one bare string. It replaces all the operations of the
         // first event, whose percent is `firstEvent`.
         Component(Find(o, "Course")->at("children")[0],
                   "SplinePath")["triggers"][0]["operations"] = {"StartGameMethod"};
       },
       "Course/Path: the course event at " + Number(firstEvent) +
           " calls 'StartGameMethod', which no runner answers"},
      {"a crouch zone's look-ahead given a text",
       [](json& o) {
         // The first crouch zone only: one spoilt event, one line.
         for (json& t : Path(o)["triggers"])
           for (json& op : t["operations"])
             if (op.is_object() && op["op"] == "SetCrouchTime") {
               // Must be the same event that EventAt found for `crouch`. EventAt also accepts the
               // bare string form, so the two agree only while the first SetCrouchTime is written
               // as an object.
               op["arg"] = "long";
               return;
             }
       },
       "Course/Path: the course event at " + Number(crouch) +
           " gives 'SetCrouchTime' an argument it does not take"},
      {"a play button calling on no object (the loader's own check of every binding)",
       [](json& o) {
         (*Find(o, "Canvas"))["set"]["menuPanel/btnPlay:Button.onClick"] = {
             {{"target", nullptr}, {"component", "gamemanager"}, {"op", "StartGameMethod"}}};
       },
       "(file): object 'Canvas', field 'Button.onClick[0]': a binding needs a \"target\" object"},
      {"no podium", [](json& o) { (*Find(o, "Podium"))["tag"] = "Untagged"; },
       "(scene): has no podium: a trigger volume tagged \"climb\""},
      {"a dark hazard colour on the level's dark track (2.75:1)",
       [](json& o) {
         // Index 2 must remain the "hazard" entry. The relative luminances are about 0.127 and
         // 0.0142, and (0.127 + 0.05) / (0.0142 + 0.05) is about 2.75, just under the limit of 3.
         Component(*Find(o, "Theme"), "materialmanager")["materials"][2]["MaterialColor"] = "#8A44B0";
       },
       "Theme: materialmanager.materials[2] (\"hazard\"): \"#8A44B0\" has a contrast of 2.75:1 against the "
       "track's "
       "\"#181E39\"; a hazard colour needs at least 3:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that faults don't add up from one to the next.
    json spoilt = level;
    c.spoil(spoilt["objects"]);
    auto r = Overlay(spoilt).Validate();
    EXPECT_EQ(r.code, 1) << r.err;
    const std::vector<std::string> lines = sdtest::Lines(r.out);
    EXPECT_EQ(lines.size(), c.lines.lines.size()) << r.out << r.err;
    // The shorter length bounds the loop: when the counts differ, which is already reported above,
    // the common lines are still compared without reading past either end.
    for (size_t i = 0; i < std::min(lines.size(), c.lines.lines.size()); ++i)
      EXPECT_TRUE(Matches(lines[i], "bad.json: " + c.lines.lines[i])) << lines[i] << "\n" << c.lines.lines[i];
  }
}

TEST(Validator, ChecksTheLevelGridAndAReadableFile) {
  json start = Scene("scenes/start.json");
  // 30 levels at 10 a page make 3 pages, one more than the scene's 2 containers. The edit relies
  // on "DontDestroy" being the first object of the start scene.
  start["objects"][0]["set"]["levelPanel:LevelPanel.unit"] = 10;
  auto r = Overlay(start).Validate();
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(sdtest::Lines(r.out),
              ElementsAre("bad.json: DontDestroy/levelPanel: LevelPanel.LevelTran holds 2 page containers; "
                          "30 levels at 10 a page need 3"))
      << r.err;

  // The extra braces make "objects" and "components" arrays of one object each. The loader rejects
  // the unknown type, and that still counts as a scene fault: one line on standard output and
  // status 1.
  auto unreadable =
      Overlay(json{{"objects", {{{"name", "x"}, {"components", {{{"type", "NoSuchThing"}}}}}}}}).Validate();
  EXPECT_EQ(unreadable.code, 1);
  EXPECT_THAT(sdtest::Lines(unreadable.out),
              ElementsAre("bad.json: (file): object 'x': unknown component type 'NoSuchThing'"))
      << unreadable.err;

  // Asking for a scene that doesn't exist is a different failure: status 2, with the message on
  // standard error. The index must be one that no scene has, so a growing build may need a higher
  // number here.
  auto missing = RunSim("--validate 31");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no scene with build index 31"), std::string::npos) << missing.err;
}

}  // namespace
