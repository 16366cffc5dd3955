#include "game/menus/LoadingPanel.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "game/menus/levelloader.h"

SD_REGISTER_COMPONENT_BASE(LoadingPanel, sd::Behaviour)

void LoadingPanel::Register(sd::TypeBuilder<LoadingPanel>& t) {
  // Before the persistent root's first frame, which reads the item states the first-run
  // initialisation writes.
  t.executionOrder(-130);
  t.field("progess", &LoadingPanel::progess);
}

void LoadingPanel::Start() { StartCoroutine(LoadAsyScene(levelloader::PrepareStart())); }

sd::Routine LoadingPanel::LoadAsyScene(int sceneIndex) {
  std::shared_ptr<sd::AsyncOperation> op = sd::SceneManager::LoadSceneAsync(sceneIndex);
  while (!op->isDone()) {
    if (progess) progess->setValue(op->progress());
    sd::Log::Info("{}", op->progress());
    co_await sd::NextFrame();
  }
}
