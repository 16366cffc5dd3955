// The game's pictures against committed golden images, and the desktop program's command line.
//
// Each moment of moments.txt is rendered by the real program (`stickdash --screenshot`, offscreen
// through EGL, no display needed) and compared with tests/golden/<name>.png. llvmpipe draws the same
// picture on every run; the tolerance covers rounding that differs between processors. When a
// picture is meant to change: scripts/update-goldens.sh (or make goldens), look at the new pictures,
// commit them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `args` go through a shell: plain words and paths only. Under the sanitizers the program still
// checks every memory access, but not for leaks: the GL driver it loads keeps memory it never frees.
Outcome Desktop(const std::string& args, const std::string& env = "") {
  static int n = 0;
  const fs::path base =
      fs::temp_directory_path() / ("sdgold-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  const std::string cmd = "env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 " + env + " " +
                          std::string(SD_DESKTOP_BINARY) + " " + args + " >" + base.string() + ".out 2>" +
                          base.string() + ".err </dev/null";
  Outcome r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(base.string() + ".out");
  r.err = Slurp(base.string() + ".err");
  fs::remove(base.string() + ".out");
  fs::remove(base.string() + ".err");
  return r;
}

struct Moment {
  std::string name, args;
};

std::vector<Moment> Moments() {
  std::vector<Moment> out;
  std::ifstream in(fs::path(SD_SOURCE_DIR) / "tests/golden/moments.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    out.push_back({line.substr(0, colon), line.substr(colon + 1)});
  }
  return out;
}

struct Difference {
  double mean = 0;         // mean absolute difference per channel, 0..255
  double farFraction = 0;  // pixels with a channel more than 24 apart
};

Difference Compare(const sd::Picture& a, const sd::Picture& b) {
  Difference d;
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  size_t far = 0;
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int diff = std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
      sum += diff;
      worst = std::max(worst, diff);
    }
    if (worst > 24) ++far;
  }
  d.mean = sum / (static_cast<double>(pixels) * 3);
  d.farFraction = static_cast<double>(far) / static_cast<double>(pixels);
  return d;
}

TEST(GoldenPictures, EveryMomentLooksAsCommitted) {
  const std::vector<Moment> moments = Moments();
  ASSERT_GE(moments.size(), 2u) << "tests/golden/moments.txt lists the moments";
  const fs::path outDir = fs::temp_directory_path() / ("sdgold-out-" + std::to_string(::getpid()));
  fs::create_directories(outDir);
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    const fs::path actual = outDir / (m.name + ".png");
    const Outcome r = Desktop("--screenshot " + actual.string() + " --size 360x640 " + m.args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string error;
    auto got = sd::ReadPng(actual.string(), error);
    ASSERT_TRUE(got) << error;
    const fs::path golden = fs::path(SD_SOURCE_DIR) / "tests/golden" / (m.name + ".png");
    auto want = sd::ReadPng(golden.string(), error);
    ASSERT_TRUE(want) << error << " (scripts/update-goldens.sh makes it)";
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    const Difference d = Compare(*got, *want);
    EXPECT_LT(d.mean, 1.5) << "picture " << actual << " differs from " << golden;
    EXPECT_LT(d.farFraction, 0.005) << "picture " << actual << " differs from " << golden;
    if (d.mean < 1.5 && d.farFraction < 0.005) fs::remove(actual);
  }
}

TEST(GoldenPictures, TheComparisonSeesAChangedPicture) {
  // The same moment a second later is not the same picture: the tolerance is not that loose.
  const std::vector<Moment> moments = Moments();
  const Moment* race = nullptr;
  for (const Moment& m : moments)
    if (m.name == "race") race = &m;
  ASSERT_TRUE(race);
  const fs::path actual = fs::temp_directory_path() / ("sdgold-later-" + std::to_string(::getpid()) + ".png");
  const std::string later = race->args.substr(0, race->args.find("--seconds")) + "--seconds 14.3" +
                            race->args.substr(race->args.find(" --bot"));
  const Outcome r = Desktop("--screenshot " + actual.string() + " --size 360x640 " + later);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  auto got = sd::ReadPng(actual.string(), error);
  auto want = sd::ReadPng((fs::path(SD_SOURCE_DIR) / "tests/golden/race.png").string(), error);
  ASSERT_TRUE(got && want) << error;
  const Difference d = Compare(*got, *want);
  EXPECT_TRUE(d.mean >= 1.5 || d.farFraction >= 0.005);
  fs::remove(actual);
}

TEST(DesktopProgram, FlagsAndTheirMistakes) {
  const Outcome help = Desktop("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* word :
       {"--windowed", "--screenshot", "--seconds", "--size", "--prefs", "F11", "Escape", "prefs.db"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const Outcome version = Desktop("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("stickdash ", 0), 0u);

  struct Case {
    const char* args;
    const char* says;
  };
  const Case bad[] = {
      {"--windowed 800", "--windowed needs WIDTHxHEIGHT"},
      {"--windowed 0x600", "--windowed needs WIDTHxHEIGHT"},
      {"--size 12x12 --screenshot x.png", "--size needs WIDTHxHEIGHT"},
      {"--samples 3", "--samples needs 1, 2, 4 or 8"},
      {"--seconds -1 --screenshot x.png", "--seconds needs"},
      {"--bot nobody --screenshot x.png", "no bot named 'nobody'"},
      {"--bot smart", "go with --screenshot"},
      {"--fly", "unknown flag '--fly'"},
      {"--screenshot", "--screenshot needs a value"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.args);
    const Outcome r = Desktop(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A screenshot that cannot be written, and a scene that does not exist, fail plainly.
  const Outcome unwritable = Desktop("--screenshot /nonexistent/dir/x.png --seconds 0.1 --size 64x64");
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.err.find("/nonexistent/dir/x.png"), std::string::npos);
  const Outcome noScene = Desktop("--screenshot /tmp/never.png --start 99 --seconds 0.1 --size 64x64");
  EXPECT_EQ(noScene.code, 2);
  EXPECT_FALSE(fs::exists("/tmp/never.png"));
}

TEST(DesktopProgram, AScreenshotRunLeavesTheSavedGameAlone) {
  // Without --prefs nothing is written anywhere, whatever the game stores during the run.
  const fs::path home = fs::temp_directory_path() / ("sdgold-home-" + std::to_string(::getpid()));
  fs::create_directories(home);
  const fs::path pic = home / "p.png";
  const std::string env = "HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "data").string();
  // The start scene's first run writes the first-run values.
  const Outcome r = Desktop("--screenshot " + pic.string() + " --seconds 0.5 --size 64x64 --start 0", env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(pic));
  EXPECT_FALSE(fs::exists(home / "data/stickdash/prefs.db"));
  EXPECT_FALSE(fs::exists(home / ".local/share/stickdash/prefs.db"));
  // With --prefs, the given store is the one used.
  const fs::path store = home / "store.db";
  const Outcome withPrefs =
      Desktop("--screenshot " + pic.string() + " --seconds 0.5 --size 64x64 --prefs " + store.string());
  EXPECT_EQ(withPrefs.code, 0) << withPrefs.err;
  EXPECT_TRUE(fs::exists(store));
  fs::remove_all(home);
}

}  // namespace
