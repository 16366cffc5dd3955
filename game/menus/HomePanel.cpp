/*
 * Turns the home menu's buttons into panel openings. Settings and help open with no hide action,
 * while the level grid and the shop first clear the canvas and pass a hide action that brings the
 * menu back when they close. The handlers that need the canvas look it up at each click and open
 * nothing when it is null.
 */
#include "game/menus/HomePanel.h"

#include "game/menus/DontDestroy.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/PanelListeners.h"
#include "game/menus/SettingPanel.h"
#include "game/menus/ShopPanel.h"
#include "game/race/canvasmanager.h"
#include "game/runners/playerScript.h"
#include "game/services/AudioManager.h"

SD_REGISTER_COMPONENT_BASE(HomePanel, FrameBase)

void HomePanel::Register(sd::TypeBuilder<HomePanel>& t) {
  t.field("btnSetting", &HomePanel::btnSetting)
      .field("btnShop", &HomePanel::btnShop)
      .field("btnLevel", &HomePanel::btnLevel)
      .field("btnHelp", &HomePanel::btnHelp)
      .field("helpPanel", &HomePanel::helpPanel)
      .op("OnButtonSetting", &HomePanel::OnButtonSetting)
      .op("OnButtonLevel", &HomePanel::OnButtonLevel)
      .op("OnButtonShop", &HomePanel::OnButtonShop)
      .op("OnButtonHelp", &HomePanel::OnButtonHelp);
}

namespace {
void ClickSound() {
  if (AudioManager* s = AudioManager::Instance.get()) s->SoundClickButton();
}
}  // namespace

void HomePanel::Start() {
  // The base sets up the close button, which this override would otherwise leave without its
  // listener.
  FrameBase::Start();
  menus::OnClick(btnSetting.get(), this, &HomePanel::OnButtonSetting);
  menus::OnClick(btnLevel.get(), this, &HomePanel::OnButtonLevel);
  menus::OnClick(btnShop.get(), this, &HomePanel::OnButtonShop);
  menus::OnClick(btnHelp.get(), this, &HomePanel::OnButtonHelp);
}

void HomePanel::OnButtonSetting() {
  ClickSound();
  canvasmanager* hud = canvasmanager::Instance.get();
  if (hud && hud->settingPanel) hud->settingPanel->Show(nullptr);
}

void HomePanel::OnButtonLevel() {
  ClickSound();
  canvasmanager* hud = canvasmanager::Instance.get();
  if (!hud) return;
  hud->HideAll();
  if (hud->levelPanel)
    hud->levelPanel->Show([] {
      // Looks the canvas up again instead of capturing it, because the action runs later, when the
      // panel closes.
      if (canvasmanager* c = canvasmanager::Instance.get(); c && c->menuPanel) c->menuPanel->SetActive(true);
    });
}

void HomePanel::OnButtonShop() {
  ClickSound();
  canvasmanager* hud = canvasmanager::Instance.get();
  if (!hud) return;
  hud->HideAll();
  // Switches off the whole canvas object, so the hide action below has to activate it again as
  // well as the menu.
  hud->gameObject().SetActive(false);
  if (hud->shopPanel)
    hud->shopPanel->Show([] {
      canvasmanager* c = canvasmanager::Instance.get();
      if (!c) return;
      c->gameObject().SetActive(true);
      if (c->menuPanel) c->menuPanel->SetActive(true);
      // The worn items may have changed in the shop, so the player applies its current skin again.
      if (playerScript* player = playerScript::Instacne.get()) player->SetCurSkinModel();
    });
}

void HomePanel::OnButtonHelp() {
  if (helpPanel) helpPanel->Show(nullptr);
}
