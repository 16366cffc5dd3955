// Where the programs find their content: --assets, then STICKDASH_ASSETS, then share/stickdash
// beside the program (an installed layout), then the build tree's; a missing or wrong folder is one
// message naming where the program looked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using sdtest::RunSim;

// The one real assets folder here: the flag test expects it to be accepted, and the installed test
// links it in as the last step.
const std::string kAssets = std::string(SD_SOURCE_DIR) + "/assets";

TEST(AssetsFolder, AGivenFolderMustBeAnAssetsFolder) {
  sdtest::TempFolder empty;
  // The parent folder exists and "none" is not created in it, so the two refusals stay apart: a
  // path that is absent, and a folder without settings.json.
  const std::string missing = (empty.path / "none").string();
  struct Case {
    std::string args, env, message;
  } cases[] = {
      {"--assets " + missing, "", "stickdash-sim: --assets " + missing + ": no such folder\n"},
      {"--assets " + empty.path.string(), "",
       "stickdash-sim: --assets " + empty.path.string() +
           ": not an assets folder (it has no settings.json)\n"},
      {"", "STICKDASH_ASSETS=" + missing,
       "stickdash-sim: STICKDASH_ASSETS=" + missing + ": no such folder\n"},
  };
  for (const Case& c : cases) {
    auto r = RunSim(c.args + " --validate 1", c.env);
    EXPECT_EQ(r.code, 2) << c.args << c.env;
    // The whole of stderr is compared, so a second message or a change of wording fails; each
    // message names the flag or the variable that gave the folder.
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  // The flag wins over the environment.
  auto r = RunSim("--assets " + kAssets + " --validate 1", "STICKDASH_ASSETS=" + missing);
  EXPECT_EQ(r.code, 0) << r.err;
}

// The simulator copied into a prefix outside the build folder, as an installation puts it.
struct Installed {
  sdtest::TempFolder prefix;
  // Built from prefix, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string program = (prefix.path / "bin" / "stickdash-sim").string();
  Installed() {
    fs::create_directories(prefix.path / "bin");
    std::error_code ec;
    // A hard link saves copying the binary but cannot cross file systems, so when it fails the
    // file is copied.
    fs::create_hard_link(SD_SIM_BINARY, program, ec);
    if (ec) fs::copy_file(SD_SIM_BINARY, program);
  }
  sdtest::SimRun Run(const std::string& args) const {
    const std::string out = (prefix.path / "out").string(), err = (prefix.path / "err").string();
    // Starting in / keeps a relative path from reaching the checkout, and env -u drops both
    // variables, which the caller may have set and which would otherwise steer the search.
    const std::string cmd = "cd / && env -u STICKDASH_ASSETS -u SD_ASSETS " + program + " " + args + " >" +
                            out + " 2>" + err + " </dev/null";
    const int status = std::system(cmd.c_str());
    sdtest::SimRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = sdtest::ReadAll(out);
    r.err = sdtest::ReadAll(err);
    return r;
  }
};

TEST(AssetsFolder, AnInstalledProgramReadsTheFolderBesideItAndNeverTheCheckout) {
  Installed installed;
  const std::string beside = (installed.prefix.path / "share" / "stickdash").string();
  // The same folder goes through three states in a fixed order: absent, present but empty, then a
  // link to the real assets.
  auto lost = installed.Run("--validate 1");
  EXPECT_EQ(lost.code, 2);
  EXPECT_EQ(lost.err,
            "stickdash-sim: no assets folder found: looked in " + beside +
                " (beside the program: no such folder); name one with --assets DIR or STICKDASH_ASSETS\n");

  fs::create_directories(beside);
  auto wrong = installed.Run("--validate 1");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find(beside + " (beside the program: not an assets folder (it has no settings.json))"),
            std::string::npos)
      << wrong.err;

  // The empty folder has to go first, since a link cannot be made at a path that exists.
  fs::remove(beside);
  fs::create_directory_symlink(kAssets, beside);
  auto race = installed.Run("--start 1 --bot smart --events --max-seconds 1");
  EXPECT_EQ(race.code, 0) << race.err;
  auto loaded = sdtest::OfKind(race.events(), "scene_loaded");
  ASSERT_EQ(loaded.size(), 1u) << race.out;
  EXPECT_EQ(loaded[0]["index"], 1);
}

}  // namespace
