#include "game/race/canvasmanager.h"

#include "engine/core/SceneManager.h"
#include "game/race/gamemanager.h"
#include "game/services/AudioManager.h"
#include "game/services/CoinManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(canvasmanager, sd::Behaviour)

void canvasmanager::Register(sd::TypeBuilder<canvasmanager>& t) {
  t.field("menuPanel", &canvasmanager::menuPanel)
      .field("uIPanel", &canvasmanager::uIPanel)
      .field("winPanel", &canvasmanager::winPanel)
      .field("failPanel", &canvasmanager::failPanel)
      .op("ShowWin", &canvasmanager::ShowWin)
      .op("LossUI", &canvasmanager::LossUI)
      .op("ChangeMethod", &canvasmanager::ChangeMethod)
      .op("ExitMethod", &canvasmanager::ExitMethod)
      .op("OnButtonReplay", &canvasmanager::OnButtonReplay)
      .op("RetryMethod", &canvasmanager::RetryMethod)
      .op("Replay", &canvasmanager::Replay)
      .op("Restart", &canvasmanager::Restart)
      .op("MenuRetryMethod", &canvasmanager::MenuRetryMethod);
}

void canvasmanager::Awake() {
  Instance = this;
  levelNo = sd::SceneManager::activeBuildIndex();
  if (winPanel) winPanel->SetActive(false);
  if (gamemanager::levelRepeat) {
    round_ = 2;
    if (menuPanel) menuPanel->SetActive(false);
    // The bar of the runner eliminated in round 1 goes before the bars are collected. Index 0 is
    // the player's, which the race manager never removes: its bar stays too.
    sd::Transform* bars = uIPanel ? uIPanel->transform().GetChild(0) : nullptr;
    if (bars && gamemanager::destroyObject != 0)
      if (sd::Transform* bar = bars->GetChild(gamemanager::destroyObject))
        sd::DestroyImmediate(&bar->gameObject());
  } else {
    if (menuPanel) menuPanel->SetActive(true);
    round_ = 1;
  }
  if (failPanel) failPanel->SetActive(false);
}

void canvasmanager::ShowWin() {
  gamemanager* gm = gamemanager::Instance.get();
  if (!gm || gm->stateGame == GameState::win) return;
  gm->stateGame = GameState::win;
  if (AudioManager::Instance) AudioManager::Instance->SetSoundPlayer(SoundPlayerState::none, false);
  if (winPanel) winPanel->SetActive(true);
  DataCache::NumCoin(DataCache::NumCoin() + CoinManager::CoinBonusWin);
  if (round_ == 2 && DataCache::LevelMax() < levelNo) DataCache::LevelMax(levelNo);
  sd::Log::Info("+ coind when win{}", DataCache::NumCoin());
}

void canvasmanager::LossUI() {
  if (failPanel && failPanel->activeSelf()) return;
  if (failPanel) failPanel->SetActive(true);
}

void canvasmanager::ChangeMethod() {
  if (menuPanel) menuPanel->SetActive(false);
}

void canvasmanager::ExitMethod() {
  if (menuPanel) menuPanel->SetActive(true);
}

void canvasmanager::OnButtonReplay() {
  // The interstitial in front of the reload comes with the advert service; without one loaded the
  // level reloads at once.
  RetryMethod();
}

void canvasmanager::RetryMethod() { sd::SceneManager::LoadScene(levelNo); }

void canvasmanager::Replay() {
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
  gamemanager::IsPlayGame = true;
  if (Instance) Instance->OnButtonReplay();
}

void canvasmanager::Restart() {
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
  gamemanager::IsPlayGame = false;
  if (Instance) Instance->OnButtonReplay();
}

void canvasmanager::MenuRetryMethod() {
  sd::SceneManager::LoadScene(levelNo);
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
}
