#pragma once
// The game's settings file (assets/settings.json): the build list and the scene manager's other
// settings, the application identifier, the physics layer names, the layers shadows do not
// fall on ("shadowsSkipLayers": layer names; without it, "Ignore Raycast" alone) and the
// display-text tables ("texts": the base table's file, see TextTable.h).
#include <string>

namespace sd {

// Reads `file` below the assets folder and applies what it sets. False with one message naming the
// file and the field when the file or a value in it is wrong; nothing is applied then.
bool LoadGameSettings(const std::string& file, std::string& error);

// The layers whose solid colliders the shadows fall on (a layer mask), as the settings gave them.
int ShadowGroundLayers();

}  // namespace sd
