#pragma once
// The scene validator (stickdash-sim --validate): checks scene files for what the game's behaviours
// take for granted in their scene data, without running them.
#include <ostream>
#include <string>
#include <vector>

namespace sd::sim {

// Checks each scene (a build index or a scene file below the assets folder; every scene of the build
// list when `scenes` is empty). Prints one line per fault, "scene: object path: what is wrong", on
// `out`, and a summary on `err`. Returns 0 when no scene has a fault, 1 when one has, 2 when a scene
// named cannot be found or the settings cannot be read.
int Validate(const std::vector<std::string>& scenes, std::ostream& out, std::ostream& err);

}  // namespace sd::sim
