#pragma once
// The start scene's part in a level started on its own (development: the simulator's --start N).
// What the start scene gives every level must exist before that level is created: the
// persistent root, with its panels, the object pool and the worn items its first frame fills in.
#include <string>

namespace StartScene {

// The prefab the start scene places its persistent root from.
inline constexpr const char* kRootPrefab = "prefabs/persistent_root.json";

// Makes the persistent root from its prefab and asks for the level with that build index, which
// loads at the end of the coming frame, once the root's first frame has run. False with a message
// when there is no such level or the prefab does not build.
bool EnterLevelOnItsOwn(int buildIndex, std::string& error);

}  // namespace StartScene
