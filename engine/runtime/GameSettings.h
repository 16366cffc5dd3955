#pragma once
// The game's settings file (assets/settings.json): the build list and the scene manager's other
// settings, the application identifier, the physics layer names and the display-text tables
// ("texts": the base table's file, see TextTable.h).
#include <string>

namespace sd {

// Reads `file` below the assets folder and applies what it sets. False with one message naming the
// file and the field when the file or a value in it is wrong; nothing is applied then.
bool LoadGameSettings(const std::string& file, std::string& error);

}  // namespace sd
