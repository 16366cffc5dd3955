/*
 * Init sets up a grid button: number, lock picture and click handler. A click on an open level
 * resets the race flags held in gamemanager, gives the HUD its level number, loads the scene and
 * hides the level panel. OpenLevel lifts the lock later without touching the handler, because the
 * click checks isLock itself.
 */
#include "game/menus/ButtonLevel.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/PanelListeners.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/services/AudioManager.h"

SD_REGISTER_COMPONENT_BASE(ButtonLevel, sd::Behaviour)

void ButtonLevel::Register(sd::TypeBuilder<ButtonLevel>& t) {
  t.field("index", &ButtonLevel::index)
      .field("isLock", &ButtonLevel::isLock)
      .field("lockSp", &ButtonLevel::lockSp)
      .field("unlockSp", &ButtonLevel::unlockSp)
      .field("levelbtn", &ButtonLevel::levelbtn)
      .field("txtLevel", &ButtonLevel::txtLevel)
      .op("OpenLevel", &ButtonLevel::OpenLevel)
      .op("OnButtonLevelClick", &ButtonLevel::OnButtonLevelClick);
}

void ButtonLevel::ShowSprite(const std::shared_ptr<sd::Sprite>& sprite) {
  if (!levelbtn) return;
  if (auto* image = levelbtn->GetComponent<sd::Image>()) image->sprite = sprite;
}

void ButtonLevel::Init(int levelIndex, bool locked) {
  index = levelIndex;
  if (txtLevel) txtLevel->text = std::to_string(index + 1);
  isLock = locked;
  ShowSprite(isLock ? lockSp : unlockSp);
  if (!levelbtn) return;
  // Init can run again on the same button; without this each run would add another handler and one
  // click would load the level several times.
  levelbtn->onClick.RemoveAllListeners();
  menus::OnClick(levelbtn.get(), this, &ButtonLevel::OnButtonLevelClick);
}

void ButtonLevel::OpenLevel() {
  isLock = false;
  ShowSprite(unlockSp);
}

void ButtonLevel::OnButtonLevelClick() {
  if (isLock) return;
  if (AudioManager::Instance) AudioManager::Instance->SoundClickButton();
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
  gamemanager::IsPlayGame = true;
  canvasmanager* hud = canvasmanager::Instance.get();
  // Level and scene numbers count from 1: the button with index 0 gives level 1 and loads scene 1.
  if (hud) hud->levelNo = index + 1;
  sd::SceneManager::LoadScene(index + 1);
  // The persistent panel must not stay over the new level.
  if (LevelPanel* panel = LevelPanel::Current()) panel->Hide();
}
