/*
 * Builds the level buttons page by page and keeps their lock state in step with
 * DataCache::LevelMax, the highest open level counted from 0. Start builds the grid once; Show,
 * OpenLevel and OpenAll then only unlock buttons and never lock one again.
 */
#include "game/menus/LevelPanel.h"

#include "game/menus/ButtonLevel.h"
#include "game/menus/DontDestroy.h"
#include "game/race/canvasmanager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(LevelPanel, FrameBase)

void LevelPanel::Register(sd::TypeBuilder<LevelPanel>& t) {
  t.field("btnLevel", &LevelPanel::btnLevel)
      .field("LevelTran", &LevelPanel::LevelTran)
      .field("totalLevel", &LevelPanel::totalLevel)
      .field("unit", &LevelPanel::unit)
      .op("OpenLevel", &LevelPanel::OpenLevel)
      .op("OpenAll", &LevelPanel::OpenAll);
}

LevelPanel* LevelPanel::Current() {
  if (canvasmanager* hud = canvasmanager::Instance.get(); hud && hud->levelPanel)
    return hud->levelPanel.get();
  DontDestroy* root = DontDestroy::Instance.get();
  return root ? root->levelPanel.get() : nullptr;
}

void LevelPanel::Start() {
  FrameBase::Start();
  initLevel();
}

void LevelPanel::initLevel() {
  // The list stays empty when there is no button template or when unit is below 1, which would
  // break the division below.
  LevelButtons.clear();
  if (!btnLevel || unit < 1) return;
  for (int index = 0; index < totalLevel; ++index) {
    // With 20 to a page, indices 0 to 19 go to container 0 and 20 to 29 to container 1, so 30
    // levels need two containers.
    const size_t page = static_cast<size_t>(index / unit);
    sd::Transform* container = page < LevelTran.size() ? LevelTran[page].get() : nullptr;
    if (!container) {
      sd::Log::Error("LevelPanel on '{}': no page container {} for level {}", gameObject().path(), page,
                     index + 1);
      return;
    }
    sd::GameObject* copy = sd::Instantiate(btnLevel->gameObject(), container);
    copy->name = "Level" + std::to_string(index + 1);
    ButtonLevel* button = copy->GetComponent<ButtonLevel>();
    // The second argument is the locked state: with a highest open level of 3, indices 0 to 3 are
    // open.
    button->Init(index, DataCache::LevelMax() < index);
    LevelButtons.emplace_back(button);
  }
}

void LevelPanel::Show(Action actionHide) {
  FrameBase::Show(std::move(actionHide));
  if (LevelButtons.empty()) return;  // the first opening: the grid is built right after
  for (int i = 0; i < totalLevel && i < static_cast<int>(LevelButtons.size()); ++i)
    if (DataCache::LevelMax() >= i && LevelButtons[static_cast<size_t>(i)])
      LevelButtons[static_cast<size_t>(i)]->OpenLevel();
}

void LevelPanel::OpenLevel(int level) {
  if (level >= 0 && level < static_cast<int>(LevelButtons.size()) && LevelButtons[static_cast<size_t>(level)])
    LevelButtons[static_cast<size_t>(level)]->OpenLevel();
  // Set even when no button matches, so a level can be opened before the grid is built.
  DataCache::LevelMax(level);
}

void LevelPanel::OpenAll() {
  DataCache::LevelMax(100);
  for (auto& b : LevelButtons)
    if (b) b->OpenLevel();
}
