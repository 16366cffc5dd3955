/*
 * Turns the command line into an Options value and then either plays a run or checks scene data.
 * ParseOptions registers one handler for each flag on an app::CommandLine, lets Parse call them,
 * and finally tests the values that only make sense together. Main maps the outcome to an exit
 * status and hands over to Validate or Run. The handlers write into a local Options by reference,
 * so they must have run before ParseOptions returns.
 */
#include "apps/sim/Flags.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>
#include <iostream>

#include "apps/common/CommandLine.h"
#include "apps/common/play/RunFlags.h"
#include "apps/sim/Validate.h"
#include "engine/core/Assets.h"

namespace sd::sim {

// Adjacent literals join into one string, so a text line ends only where a literal carries its own
// newline. The defaults quoted here are plain text and have to be changed together with the
// initialisers in Options.
const char* const kUsage =
    "usage: stickdash-sim [flags]\n"
    "Plays the game headlessly: the real scenes, behaviours and preference store, a fixed frame\n"
    "time, a finger driven by a script or a bot.\n"
    "\n"
    "  --prefs PATH       SQLite preference store (created if missing); default a fresh in-memory store\n"
    "  --start N          build index to start at (default 0, the start scene, as a fresh launch); a\n"
    "                     level starts with the start scene's persistent root and loads after one frame\n"
    "  --scene FILE       start with this scene file (below the assets folder) instead of a build index\n"
    "  --seed N           random seed (default 0)\n"
    "  --dt SECONDS       frame time (default 1/60)\n"
    "  --max-seconds S    stop after S seconds of unscaled time (default 600)\n"
    "  --script FILE      JSON-lines script: {\"at\": S, \"pointer\": \"down\"|\"up\"},\n"
    "                     {\"on\": KIND, \"after\": S, \"click\": NAME}, {\"at\": S, \"call\": TARGET, "
    "\"arg\": V},\n"
    "                     {\"at\": S, \"prefs\": {KEY: VALUE}}; \"where\": {FIELD: VALUE} and \"every\": "
    "true\n"
    "                     refine \"on\" lines. NAME is an object name or path, or Component.field;\n"
    "                     TARGET is Component.Operation or Object/Path:Component.Operation\n"
    "  --bot NAME         finger policy where no script line applies (default idle): idle never\n"
    "                     touches the screen, hold never lets go, smart lets go exactly when a\n"
    "                     hazard would hit, human plays as a person: it sees only what the race\n"
    "                     camera shows, reacts after about 0.25 s (drawn per decision from the\n"
    "                     seed), misjudges each hazard's timing by a seeded error and sometimes\n"
    "                     hesitates before running on; knocked down, it lets go and looks\n"
    "                     again from the respawn point\n"
    "  --ads PARTS        advert behaviour for this run, any of fill=F (0 to 1), latency=S and\n"
    "                     duration=S (seconds), and the interstitial cap: after=N (levels finished\n"
    "                     before the first) and every=S (seconds between two), e.g. --ads\n"
    "                     fill=1,latency=0.2,duration=1,after=0,every=0; adverts close or finish by\n"
    "                     themselves after their duration\n"
    "  --today YYYY-MM-DD the calendar day the game sees (default the clock's)\n"
    "  --until KINDS      stop after the first event of any of these kinds (comma-separated)\n"
    "  --events           print the event log (JSON lines) on stdout\n"
    "  --log              print the game log on stderr\n"
    "  --dump-prefs       at exit, print every stored key with its type and value as one JSON object\n"
    "  --validate [SCENE...]  check scene data instead of playing: the scenes given (build indices or\n"
    "                     files below the assets folder), else every scene of the build list; one line\n"
    "                     per fault, \"scene: object path: what is wrong\"; exit status 1 when any\n"
    "  --assets DIR       the game's content folder (default: ../share/stickdash beside the program;\n"
    "                     STICKDASH_ASSETS=DIR in the environment does the same)\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 when the run ends by time or --until; 2 on a bad flag, script line or scene, or\n"
    "when the game asks for a scene that is not in the build list; 1 otherwise.\n";

// Values that can be judged alone are refused in their handlers; the frame count needs both --dt
// and --max-seconds, so it waits until Parse has seen the whole line, whatever order they came in.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  app::CommandLine line;
  AddRunFlags(line, {&o.help, &o.prefs, &o.assets, &o.start, &o.seed, &o.bot, &o.ads});
  line.Switch({"--events"}, [&] { o.events = true; });
  line.Switch({"--log"}, [&] { o.log = true; });
  line.Switch({"--dump-prefs"}, [&] { o.dumpPrefs = true; });
  line.Words("--validate", [&](std::vector<std::string> scenes) {
    o.validate = true;
    // Appends instead of assigning, so scenes gathered by an earlier call of this handler are
    // kept.
    o.validateScenes.insert(o.validateScenes.end(), scenes.begin(), scenes.end());
  });
  line.Value("--scene", [&](const std::string& v) -> std::string {
    if (v.empty()) return "--scene needs a scene file below the assets folder";
    // Only the text is kept here; whether the scene loads shows when the session begins.
    o.scene = v;
    return "";
  });
  line.Value("--dt", [&](const std::string& v) -> std::string {
    // The upper bound of one second also catches a frame rate given by mistake, such as 60.
    if (!app::flags::Number(v, o.dt) || o.dt <= 0 || o.dt > 1)
      return "--dt needs seconds between 0 and 1, not '" + v + "'";
    return "";
  });
  line.Value("--max-seconds", [&](const std::string& v) -> std::string {
    // Zero is allowed: the session then ends at its time check before stepping the world.
    if (!app::flags::Number(v, o.maxSeconds) || o.maxSeconds < 0)
      return "--max-seconds needs seconds >= 0, not '" + v + "'";
    return "";
  });
  line.Value("--script", [&](const std::string& v) -> std::string {
    if (v.empty()) return "--script needs a file path";
    o.script = v;
    return "";
  });
  line.Value("--today", [&](const std::string& v) -> std::string {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The %c has to stay unfilled, so exactly three conversions mean that nothing follows the day:
    // "2024-03-09x" converts four and is refused. The widths stop "2024-123-01" at the third month
    // digit.
    if (std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 1900 || m < 1 || m > 12 ||
        d < 1 || d > 31)
      return "--today needs a date as YYYY-MM-DD, not '" + v + "'";
    // std::tm counts years from 1900 and months from 0, so 2024-03-09 becomes 124, 2 and 9.
    std::tm day{};
    day.tm_year = y - 1900;
    day.tm_mon = m - 1;
    day.tm_mday = d;
    o.today = day;
    return "";
  });
  line.Value("--until", [&](const std::string& v) -> std::string {
    // Kept as one text; Session::Begin splits it at the commas.
    o.until = v;
    return "";
  });
  if (!line.Parse(argc, argv, error)) return std::nullopt;
  // A frame time so small that the run would never end (or the clock would stop moving).
  if (o.maxSeconds / o.dt > static_cast<double>(kMaxFrames) || o.dt < 1e-6) {
    // 600 seconds at 1/60 make 36000 frames. The separate floor on --dt is needed because
    // --max-seconds 0 gives a ratio of 0 for whatever frame time is set.
    error = fmt::format(
        "--dt {} with --max-seconds {} makes more than {} frames; use a longer --dt or fewer seconds", o.dt,
        o.maxSeconds, kMaxFrames);
    return std::nullopt;
  }
  return o;
}

// Help is answered before the content folder is looked up, so it works without one. A bad flag and
// a folder that cannot be located both give status 2.
int Main(int argc, char** argv) {
  std::string error;
  auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "stickdash-sim: " << error << '\n';
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  // Has to succeed before Validate or Run, since both read the game's files.
  if (!Assets::Locate(options->assets.value_or(""), error)) {
    std::cerr << "stickdash-sim: " << error << '\n';
    return 2;
  }
  // With --validate nothing is played, and the flags that shape a run have no effect on the
  // result.
  if (options->validate) return Validate(options->validateScenes, std::cout, std::cerr);
  return Run(*options, std::cout, std::cerr);
}

}  // namespace sd::sim
