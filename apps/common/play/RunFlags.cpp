/*
 * Ties command-line flags to variables the calling program supplies through pointers. A null
 * pointer leaves its flag unregistered, so a program accepts just the flags it has a place for.
 * The handlers copy the pointers and not the struct, so the variables must stay alive for as long
 * as a handler can run. A handler returns an empty string on success; otherwise it returns the
 * message and leaves the variable as it was.
 */
#include "apps/common/play/RunFlags.h"

#include "apps/common/Extensions.h"

namespace sd::sim {

void AddRunFlags(app::CommandLine& line, const RunFlags& f) {
  if (f.help != nullptr) line.Switch({"--help", "-h"}, [h = f.help] { *h = true; });
  if (f.prefs)
    line.Value("--prefs", [out = f.prefs](const std::string& v) -> std::string {
      if (v.empty()) return "--prefs needs a file path";
      *out = v;
      return "";
    });
  if (f.assets)
    line.Value("--assets", [out = f.assets](const std::string& v) -> std::string {
      if (v.empty()) return "--assets needs a folder";
      *out = v;
      return "";
    });
  if (f.start)
    line.Value("--start", [out = f.start](const std::string& v) -> std::string {
      long long n = 0;
      if (!app::flags::WholeNumber(v, 0, 1000, n)) return "--start needs a build index, not '" + v + "'";
      *out = static_cast<int>(n);
      return "";
    });
  if (f.seed)
    line.Value("--seed", [out = f.seed](const std::string& v) -> std::string {
      long long n = 0;
      // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing:
      // 4294967296 is refused, not wrapped to 0.
      if (!app::flags::WholeNumber(v, 0, 0xffffffffLL, n))
        return "--seed needs a whole number 0 to 4294967295, not '" + v + "'";
      *out = static_cast<unsigned>(n);
      return "";
    });
  if (f.bot)
    line.Value("--bot", [out = f.bot](const std::string& v) -> std::string {
      if (!BotFactories().count(v)) {
        std::string names;
        for (auto& [name, make] : BotFactories()) names += (names.empty() ? "" : ", ") + name;
        return "--bot: no bot named '" + v + "' (there are: " + names + ")";
      }
      *out = v;
      return "";
    });
  if (f.ads)
    line.Value("--ads", [out = f.ads](const std::string& v) -> std::string {
      std::string error;
      auto parsed = ads::Overrides::Parse(v, error);
      if (!parsed) return "--ads: " + error;
      *out = *parsed;
      return "";
    });
}

}  // namespace sd::sim
