/*
 * Validates the build index before creating anything, then builds the root and only afterwards
 * requests the level, so neither failure leaves a level load pending. With five scenes, indices 0
 * to 4 pass.
 */
#include "game/menus/StartScene.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace StartScene {

bool EnterLevelOnItsOwn(int buildIndex, std::string& error) {
  if (buildIndex < 0 || buildIndex >= sd::SceneManager::sceneCountInBuildSettings()) {
    error = "no scene with build index " + std::to_string(buildIndex);
    return false;
  }
  sd::SceneLoadResult root = sd::SceneLoader::InstantiatePrefab(kRootPrefab);
  if (!root.ok) {
    error = root.message();
    return false;
  }
  sd::SceneManager::LoadScene(buildIndex);
  return true;
}

}  // namespace StartScene
