/*
 * Picks the store's path from the environment, then the password database, by text alone: no
 * folder is created or checked here.
 */
#include "engine/prefs/PrefsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace sd {

namespace {
// Null is tested first; an empty string fails on its terminating NUL.
bool IsAbsolute(const char* p) { return p != nullptr && p[0] == '/'; }
}  // namespace

std::string DefaultPrefsPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); IsAbsolute(xdg))
    return std::string(xdg) + "/stickdash/prefs.db";
  const char* home = std::getenv("HOME");
  if (!IsAbsolute(home)) {
    // May find no entry, so the result is tested again below.
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (IsAbsolute(home)) return std::string(home) + "/.local/share/stickdash/prefs.db";
  Log::Warning(
      "prefs: no home folder found; keeping the store in the working folder as 'stickdash-prefs.db'");
  return "stickdash-prefs.db";
}

}  // namespace sd
