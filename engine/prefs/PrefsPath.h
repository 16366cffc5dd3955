#pragma once
#include <string>

namespace sd {

// Where the desktop game keeps its preference store: $XDG_DATA_HOME/stickdash/prefs.db, else
// $HOME/.local/share/stickdash/prefs.db. An unset, empty or relative XDG_DATA_HOME is ignored;
// without a home folder the file goes in the working folder.
std::string DefaultPrefsPath();

}  // namespace sd
