/*
 * Halts game time while the panel is open and leads out of it by resume, replay or home. Show sets
 * the time scale to 0 and Hide sets it back to 1. Replay and home hide the panel first, then go
 * through AfterInterstitial to the HUD's Replay or Restart.
 */
#include "game/menus/PausePanel.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/menus/PanelListeners.h"
#include "game/race/canvasmanager.h"
#include "game/services/AdmobAds.h"
#include "game/services/AudioManager.h"

SD_REGISTER_COMPONENT_BASE(PausePanel, SettingPanel)

void PausePanel::Register(sd::TypeBuilder<PausePanel>& t) {
  t.field("btnHome", &PausePanel::btnHome)
      .field("btnReplay", &PausePanel::btnReplay)
      .field("btnResume", &PausePanel::btnResume)
      .op("OnButtonResume", &PausePanel::OnButtonResume)
      .op("OnButtonRePlay", &PausePanel::OnButtonRePlay)
      .op("OnButtonHome", &PausePanel::OnButtonHome);
}

void PausePanel::Start() {
  ads = AdmobAds::Instance;
  SettingPanel::Start();
  menus::OnClick(btnHome.get(), this, &PausePanel::OnButtonHome);
  menus::OnClick(btnReplay.get(), this, &PausePanel::OnButtonRePlay);
  menus::OnClick(btnResume.get(), this, &PausePanel::OnButtonResume);
}

void PausePanel::Show(Action actionHide) {
  // The panel starts inactive, so its first Show comes before its first frame.
  if (!sound) sound = AudioManager::Instance;
  SettingPanel::Show(std::move(actionHide));
  sd::Time::setTimeScale(0);
  if (sound) sound->StopPlayerSound();
}

void PausePanel::Hide() {
  SettingPanel::Hide();
  sd::Time::setTimeScale(1);
}

// Hands `then` to the ad service if an interstitial is ready, else runs it at once. A plain
// function pointer can't capture, so the callers' lambdas look up the HUD only when they run and
// do nothing if it is gone.
void PausePanel::AfterInterstitial(void (*then)()) {
  // By now the time scale is back at 1 and the HUD is shown again.
  if (AdmobAds* service = ads.get(); service && service->checkHasInterstitial())
    service->ShowInterstitial(then);
  else
    then();
}

void PausePanel::OnButtonRePlay() {
  if (AudioManager::Instance) AudioManager::Instance->SoundClickButton();
  Hide();
  AfterInterstitial([] {
    if (canvasmanager* hud = canvasmanager::Instance.get()) hud->Replay();
  });
}

void PausePanel::OnButtonResume() { OnButtonClose(); }

void PausePanel::OnButtonHome() {
  if (AudioManager::Instance) AudioManager::Instance->SoundClickButton();
  // Switches from the race music to the background music before leaving; `sound` was set by Show.
  if (sound) {
    if (sound->audioBackGround) sound->audioBackGround->Play();
    if (sound->audioInGame) sound->audioInGame->Stop();
  }
  Hide();
  AfterInterstitial([] {
    if (canvasmanager* hud = canvasmanager::Instance.get()) hud->Restart();
  });
}
