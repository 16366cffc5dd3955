#include "game/menus/levelloader.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(levelloader, sd::Behaviour)

void levelloader::Register(sd::TypeBuilder<levelloader>& t) {
  // Before the persistent root's first frame, which reads the item states the first-run
  // initialisation writes.
  t.executionOrder(-130);
}

int levelloader::PrepareStart() {
  DataCache::ActiveData();
  if (DataCache::LevelMax() >= 30) DataCache::LevelMax(29);
  const int last = sd::SceneManager::sceneCountInBuildSettings() - 1;
  return std::clamp(DataCache::LevelMax() + 1, std::min(1, last), std::max(last, 0));
}

void levelloader::Start() { sd::SceneManager::LoadScene(PrepareStart()); }
