#include "apps/desktop/Flags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "apps/common/Extensions.h"
#include "engine/prefs/PrefsPath.h"

namespace stickdash {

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
bool ParseSize(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  auto a = std::from_chars(s.data(), s.data() + x, w);
  auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  return a.ec == std::errc() && a.ptr == s.data() + x && b.ec == std::errc() &&
         b.ptr == s.data() + s.size() && w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}
bool ParseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::optional<Flags> ParseFlags(int argc, char** argv, std::string& error) {
  Flags f;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    std::string v;
    auto value = [&] {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    long long n = 0;
    if (flag == "--help" || flag == "-h") {
      f.help = true;
    } else if (flag == "--version") {
      f.version = true;
    } else if (flag == "--fullscreen") {
      f.fullscreen = true;
    } else if (flag == "--windowed") {
      if (!value()) return std::nullopt;
      if (!ParseSize(v, f.windowWidth, f.windowHeight))
        return error = "--windowed needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'", std::nullopt;
    } else if (flag == "--size") {
      if (!value()) return std::nullopt;
      if (!ParseSize(v, f.width, f.height))
        return error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'", std::nullopt;
    } else if (flag == "--prefs") {
      if (!value()) return std::nullopt;
      if (v.empty()) return error = "--prefs needs a file path", std::nullopt;
      f.prefs = v;
    } else if (flag == "--assets") {
      if (!value()) return std::nullopt;
      if (v.empty()) return error = "--assets needs a folder", std::nullopt;
      f.assets = v;
    } else if (flag == "--ads") {
      if (!value()) return std::nullopt;
      auto parsed = sd::ads::Overrides::Parse(v, error);
      if (!parsed) return error = "--ads: " + error, std::nullopt;
      f.ads = *parsed;
    } else if (flag == "--safe-area") {
      if (!value()) return std::nullopt;
      int parsed[4] = {0, 0, 0, 0};
      size_t start = 0;
      int count = 0;
      bool ok = true;
      while (ok && count < 4 && start <= v.size()) {
        const size_t comma = v.find(',', start);
        const std::string part =
            v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long long n = 0;
        ok = ParseInt(part, n) && n >= 0 && n <= 4096;
        if (ok) parsed[count++] = static_cast<int>(n);
        start = comma == std::string::npos ? v.size() + 1 : comma + 1;
      }
      if (!ok || count != 4 || start <= v.size())
        return error = "--safe-area needs four pixel counts 0 to 4096, L,T,R,B, not '" + v + "'",
               std::nullopt;
      std::copy(parsed, parsed + 4, f.safeInsets);
    } else if (flag == "--samples") {
      if (!value()) return std::nullopt;
      if (!ParseInt(v, n) || (n != 1 && n != 2 && n != 4 && n != 8))
        return error = "--samples needs 1, 2, 4 or 8, not '" + v + "'", std::nullopt;
      f.samples = static_cast<int>(n);
      f.pictureSamples = f.samples;
    } else if (flag == "--screenshot") {
      if (!value()) return std::nullopt;
      if (v.empty()) return error = "--screenshot needs a file path", std::nullopt;
      f.screenshot = v;
    } else if (flag == "--start") {
      if (!value()) return std::nullopt;
      if (!ParseInt(v, n) || n < 0 || n > 1000)
        return error = "--start needs a build index, not '" + v + "'", std::nullopt;
      f.start = static_cast<int>(n);
    } else if (flag == "--scene") {
      if (!value()) return std::nullopt;
      f.scene = v;
    } else if (flag == "--seconds") {
      if (!value()) return std::nullopt;
      char* end = nullptr;
      f.seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !std::isfinite(f.seconds) || f.seconds < 0 || f.seconds > 3600)
        return error = "--seconds needs seconds from 0 to 3600, not '" + v + "'", std::nullopt;
    } else if (flag == "--bot") {
      if (!value()) return std::nullopt;
      if (!sd::sim::BotFactories().count(v)) {
        std::string names;
        for (auto& [name, make] : sd::sim::BotFactories()) names += (names.empty() ? "" : ", ") + name;
        return error = "--bot: no bot named '" + v + "' (there are: " + names + ")", std::nullopt;
      }
      f.bot = v;
    } else if (flag == "--script") {
      if (!value()) return std::nullopt;
      f.script = v;
    } else if (flag == "--seed") {
      if (!value()) return std::nullopt;
      if (!ParseInt(v, n) || n < 0 || n > 0xffffffffLL)
        return error = "--seed needs a whole number 0 to 4294967295, not '" + v + "'", std::nullopt;
      f.seed = static_cast<unsigned>(n);
    } else {
      return error = "unknown flag '" + flag + "' (see --help)", std::nullopt;
    }
  }
  const bool screenshotOnly = f.script || f.scene || f.bot != "idle" || f.seed != 0;
  if (screenshotOnly && !f.screenshot)
    return error = "--bot, --script, --scene and --seed go with --screenshot", std::nullopt;
  return f;
}

}  // namespace stickdash
