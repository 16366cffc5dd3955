#include "game/menus/levelloader.h"

#include "engine/core/SceneManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(levelloader, sd::Behaviour)

void levelloader::Register(sd::TypeBuilder<levelloader>&) {}

void levelloader::Start() {
  DataCache::ActiveData();
  if (DataCache::LevelMax() >= 30) DataCache::LevelMax(29);
  sd::SceneManager::LoadScene(DataCache::LevelMax() + 1);
}
