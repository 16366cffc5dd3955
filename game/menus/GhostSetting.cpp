/*
 * Flips the stored ghost setting on a tap and writes the caption from it. The setting lives in
 * RecordBook and no copy is kept here, so the caption is read afresh at the first frame, on each
 * enable and after each tap.
 */
#include "game/menus/GhostSetting.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/PanelListeners.h"
#include "game/services/AudioManager.h"
#include "game/services/RecordBook.h"

SD_REGISTER_COMPONENT_BASE(GhostSetting, sd::Behaviour)

void GhostSetting::Register(sd::TypeBuilder<GhostSetting>& t) {
  t.field("btnGhost", &GhostSetting::btnGhost)
      .field("txtGhost", &GhostSetting::txtGhost)
      .op("OnButtonGhost", &GhostSetting::OnButtonGhost);
}

void GhostSetting::Start() {
  menus::OnClick(btnGhost.get(), this, &GhostSetting::OnButtonGhost);
  ShowState();
}

void GhostSetting::OnEnable() { ShowState(); }

void GhostSetting::OnButtonGhost() {
  if (AudioManager* s = AudioManager::Instance.get()) s->SoundClickButton();
  // Without an argument GhostsOn reads the setting; with one it sets it.
  RecordBook::GhostsOn(!RecordBook::GhostsOn());
  ShowState();
}

void GhostSetting::ShowState() {
  if (txtGhost) txtGhost->text = RecordBook::GhostsOn() ? "GHOST: ON" : "GHOST: OFF";
}
