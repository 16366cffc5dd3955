#include "game/race/canvasmanager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "game/race/SliderScript.h"
#include "game/race/gamemanager.h"
#include "game/runners/enemyforce.h"
#include "game/runners/enemyscript.h"
#include "game/runners/playerScript.h"
#include "game/services/AudioManager.h"
#include "game/services/CoinManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(canvasmanager, sd::Behaviour)

SD_ON_RESET(canvasmanager, ResetOrder::Game, [] { canvasmanager::Instance = nullptr; })

void canvasmanager::Register(sd::TypeBuilder<canvasmanager>& t) {
  t.executionOrder(-90)
      .field("menuPanel", &canvasmanager::menuPanel)
      .field("uIPanel", &canvasmanager::uIPanel)
      .field("winPanel", &canvasmanager::winPanel)
      .field("failPanel", &canvasmanager::failPanel)
      .field("distanceMeter", &canvasmanager::distanceMeter)
      .op("ShowWin", &canvasmanager::ShowWin)
      .op("LossUI", &canvasmanager::LossUI)
      .op("ChangeMethod", &canvasmanager::ChangeMethod)
      .op("ExitMethod", &canvasmanager::ExitMethod)
      .op("OnButtonReplay", &canvasmanager::OnButtonReplay)
      .op("RetryMethod", &canvasmanager::RetryMethod)
      .op("Replay", &canvasmanager::Replay)
      .op("Restart", &canvasmanager::Restart)
      .op("MenuRetryMethod", &canvasmanager::MenuRetryMethod)
      .op("EliminatedTextMethod", &canvasmanager::EliminatedTextMethod);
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

void canvasmanager::Start() {
  if (gamemanager* gm = gamemanager::Instance.get()) crownPos = gm->crownPos;
  CollectStandings();
  aS = GetComponent<sd::AudioSource>();
  sd::Log::Info("{}", sd::BoolText(gamemanager::levelRepeat));
}

void canvasmanager::CollectStandings() {
  if (!distanceMeter) return;
  for (sd::Transform* bar : distanceMeter->children())
    sliders.emplace_back(bar->gameObject().GetComponent<SliderScript>());
}

void canvasmanager::Update() {
  const gamemanager* gm = gamemanager::Instance.get();
  if (gm && gm->gameStart) SortStandings();
  PlaceCrown();
}

void canvasmanager::SortStandings() {
  // Stable: bars with equal values keep the order of the frame before.
  std::vector<sd::Ref<SliderScript>> sorted = sliders;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const sd::Ref<SliderScript>& a, const sd::Ref<SliderScript>& b) {
                     const float va = a ? a->value() : -1, vb = b ? b->value() : -1;
                     return va > vb;
                   });
  sliders = std::move(sorted);
}

void canvasmanager::PlaceCrown() {
  if (sliders.empty() || !crownPos) return;
  const SliderScript* leader = sliders.front().get();
  if (!leader || !leader->Player) return;
  sd::GameObject& runner = leader->Player->gameObject();
  sd::Vector3 anchor;
  if (leader->isPlayer) {
    const playerScript* player = runner.GetComponent<playerScript>();
    if (!player) return;
    anchor = player->GetPosCrow();
  } else {
    const enemyscript* ai = runner.GetComponent<enemyscript>();
    if (!ai) return;
    anchor = ai->GetPosCrow();
  }
  crownPos->transform().SetParent(&runner.transform(), true);
  crownPos->transform().setPosition(anchor + sd::math::up() * 1.5f);
}

void canvasmanager::EliminatedTextMethod() {
  if (sliders.empty()) return;
  const SliderScript* last = sliders.back().get();
  if (!last || !last->Player) return;
  // The last bar is expected to be an AI runner's; on the player's own bar nothing happens.
  sd::GameObject& runner = last->Player->gameObject();
  if (enemyforce* finale = runner.GetComponent<enemyforce>()) finale->looseMethod();
  if (enemyscript* ai = runner.GetComponent<enemyscript>()) ai->loose = true;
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
