/*
 * Turns the command line into a Flags value or an error text, and builds the help text. ParseFlags
 * registers a handler for each flag, which writes straight into one local Flags, then lets
 * CommandLine::Parse run them; AddRunFlags supplies the flags shared with the simulator. A handler
 * answers with an empty string to accept its value, or with the message to show when it refuses.
 * The rule that spans several flags is checked after parsing, when all of them are known.
 */
#include "apps/desktop/Flags.h"

#include <algorithm>

#include "apps/common/CommandLine.h"
#include "apps/common/play/RunFlags.h"
#include "engine/prefs/PrefsPath.h"

namespace stickdash {

// Put together at run time because the default store path comes from DefaultPrefsPath(). The other
// defaults and ranges are plain text, so a change to Flags or to a handler below has to be
// repeated here by hand.
std::string Usage() {
  return "usage: stickdash [flags]\n"
         "Plays Stick Dash in a window. Hold the left mouse button, the space bar or a finger on the\n"
         "screen to run; let go to stop.\n"
         "\n"
         "  --windowed WxH     window size in pixels (default: a phone-shaped window that fits the screen)\n"
         "  --fullscreen       start in fullscreen\n"
         "  --prefs PATH       the saved game (preference store); default " +
         sd::DefaultPrefsPath() +
         "\n"
         "  --safe-area L,T,R,B  pixels at the left, top, right and bottom edges the interface keeps clear\n"
         "                     of, as a phone's notch and status bar would cover them (default 0,0,0,0)\n"
         "  --samples N        multisampling, samples per pixel: 1 (off), 2, 4 or 8 (default: 4 on graphics\n"
         "                     hardware, 1 on a software rasterizer; screenshots always 4 unless given)\n"
         "  --assets DIR       the game's content folder (default: ../share/stickdash beside the program)\n"
         "  --version          the version\n"
         "  --help             this text\n"
         "\n"
         "Screenshots, offscreen with no window or display needed:\n"
         "  --screenshot FILE  plays with a fixed frame time and writes the last frame to FILE (PNG)\n"
         "  --start N          build index to start at (default 0, the start scene)\n"
         "  --scene FILE       start with this scene file (below the assets folder) instead\n"
         "  --seconds S        seconds of play before the picture (default 2)\n"
         "  --bot NAME         the finger: idle, hold or smart (default idle)\n"
         "  --script FILE      a simulator script (see stickdash-sim --help), e.g. scripts/click_play.jsonl\n"
         "  --seed N           random seed (default 0)\n"
         "  --ads PARTS        advert behaviour, as stickdash-sim's --ads (e.g. after=0,every=0 lifts the\n"
         "                     interstitial cap)\n"
         "  --size WxH         picture size (default 540x960)\n"
         "  A screenshot run uses a fresh in-memory saved game unless --prefs is given.\n"
         "\n"
         "Keys: F11 fullscreen on and off; Escape pauses a race, or closes the panel on top; the\n"
         "window losing focus pauses a race too.\n"
         "\n"
         "Environment: SD_AUDIO=silent plays without sound. The log on stderr shows warnings and errors;\n"
         "SD_LOG=info adds the game's trace, SD_LOG=debug the engine's too; STICKDASH_ASSETS=DIR names\n"
         "the content folder as --assets does.\n";
}

namespace {
using sd::app::flags::Number;
using sd::app::flags::Size;
using sd::app::flags::WholeNumber;

// L,T,R,B: four pixel counts 0 to 4096.
bool SafeArea(const std::string& v, int (&out)[4]) {
  // Collected here first, so that a refused value leaves the caller's four numbers as they were.
  int parsed[4] = {0, 0, 0, 0};
  size_t start = 0;
  int count = 0;
  bool ok = true;
  // The test is <= so that a piece after a trailing comma, where start equals the size, is still
  // looked at as an empty piece instead of being skipped.
  while (ok && count < 4 && start <= v.size()) {
    const size_t comma = v.find(',', start);
    const std::string part = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long long n = 0;
    ok = WholeNumber(part, 0, 4096, n);
    if (ok) parsed[count++] = static_cast<int>(n);
    // One past the size marks that the text is used up. For "0,40,0,20" start goes 0, 2, 5, 7 and
    // then 10, the size being 9.
    start = comma == std::string::npos ? v.size() + 1 : comma + 1;
  }
  // Fewer than four pieces fail on the count; text left after the fourth fails on start:
  // "1,2,3,4,5" leaves the loop with start 8, within its size of 9.
  if (!ok || count != 4 || start <= v.size()) return false;
  std::copy(parsed, parsed + 4, out);
  return true;
}
}  // namespace

std::optional<Flags> ParseFlags(int argc, char** argv, std::string& error) {
  Flags f;
  sd::app::CommandLine line;
  // The shared flags are written through these pointers, and the handlers below hold f by
  // reference, so f has to stay in place until Parse has returned.
  sd::sim::AddRunFlags(line, {&f.help, &f.prefs, &f.assets, &f.start, &f.seed, &f.bot, &f.ads});
  line.Switch({"--version"}, [&] { f.version = true; });
  line.Switch({"--fullscreen"}, [&] { f.fullscreen = true; });
  line.Value("--windowed", [&](const std::string& v) -> std::string {
    if (!Size(v, f.windowWidth, f.windowHeight))
      return "--windowed needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
    return "";
  });
  line.Value("--size", [&](const std::string& v) -> std::string {
    if (!Size(v, f.width, f.height))
      return "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
    return "";
  });
  line.Value("--safe-area", [&](const std::string& v) -> std::string {
    if (!SafeArea(v, f.safeInsets))
      return "--safe-area needs four pixel counts 0 to 4096, L,T,R,B, not '" + v + "'";
    return "";
  });
  line.Value("--samples", [&](const std::string& v) -> std::string {
    long long n = 0;
    // The range alone would let 3, 5, 6 and 7 through, hence the list of accepted counts.
    if (!WholeNumber(v, 1, 8, n) || (n != 1 && n != 2 && n != 4 && n != 8))
      return "--samples needs 1, 2, 4 or 8, not '" + v + "'";
    f.samples = static_cast<int>(n);
    // Kept twice because the defaults differ: without the flag, samples stays 0 for the window to
    // choose by device, while pictureSamples stays empty and a screenshot falls back to 4.
    f.pictureSamples = f.samples;
    return "";
  });
  line.Value("--screenshot", [&](const std::string& v) -> std::string {
    if (v.empty()) return "--screenshot needs a file path";
    f.screenshot = v;
    return "";
  });
  line.Value("--scene", [&](const std::string& v) -> std::string {
    f.scene = v;
    return "";
  });
  line.Value("--seconds", [&](const std::string& v) -> std::string {
    if (!Number(v, f.seconds) || f.seconds < 0 || f.seconds > 3600)
      return "--seconds needs seconds from 0 to 3600, not '" + v + "'";
    return "";
  });
  line.Value("--script", [&](const std::string& v) -> std::string {
    f.script = v;
    return "";
  });
  if (!line.Parse(argc, argv, error)) return std::nullopt;
  // Judged by the values, not by whether a flag was typed: "--seed 0" or "--bot idle" equals the
  // default and passes without --screenshot, while --script and --scene count as soon as they are
  // given.
  const bool screenshotOnly = f.script || f.scene || f.bot != "idle" || f.seed != 0;
  if (screenshotOnly && !f.screenshot)
    return error = "--bot, --script, --scene and --seed go with --screenshot", std::nullopt;
  return f;
}

}  // namespace stickdash
