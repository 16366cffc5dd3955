/*
 * Runs a level's start countdown and carries its round state from one scene load to the next.
 * Awake reads the statics the previous load left: levelRepeat makes this a repeat round, which
 * drops the runner at destroyObject and frees the camera at once. Start then leaves the level
 * waiting for StartGameMethod, or calls it itself if IsPlayGame was set. The countdown shows three
 * images for a second each before it hands over the camera and starts the in-game sound.
 */
#include "game/race/gamemanager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Reset.h"
#include "engine/render/ParticleSystem.h"
#include "game/race/CameraFollow.h"
#include "game/race/canvasmanager.h"
#include "game/services/AudioManager.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(gamemanager, sd::Behaviour)

SD_ON_RESET(gamemanager, ResetOrder::Game, &gamemanager::ResetStatics)

void gamemanager::Register(sd::TypeBuilder<gamemanager>& t) {
  // Runs ahead of components with a higher order, so Instance and playerList are filled by the
  // time their Awake looks for them.
  t.executionOrder(-100)
      .field("respawnPos", &gamemanager::respawnPos)
      .field("popEffects", &gamemanager::popEffects)
      .field("playerPos", &gamemanager::playerPos)
      .field("getSetGoImageList", &gamemanager::getSetGoImageList)
      .field("randomNames", &gamemanager::randomNames)
      .field("PlatformA", &gamemanager::PlatformA)
      .field("PlatformB", &gamemanager::PlatformB)
      .field("Player", &gamemanager::Player)
      .field("E1", &gamemanager::E1)
      .field("E2", &gamemanager::E2)
      .op("StartGameMethod", &gamemanager::StartGameMethod)
      .op("Winmethod", &gamemanager::Winmethod)
      .op("reduceSize", &gamemanager::reduceSize);
}

// Statics outlive a scene load; a levelRepeat or destroyObject left set would make the next Awake
// remove a runner from a fresh level.
void gamemanager::ResetStatics() {
  Instance.reset();
  levelRepeat = false;
  destroyObject = 0;
  killedno = 0;
  roundOneNames.clear();
  IsFirstWin = false;
  IsPlayGame = false;
}

void gamemanager::SetMainCameraMove() {
  sd::GameObject* cam = sd::GameObject::FindWithTag("MainCamera");
  CameraFollow* follow = cam ? cam->GetComponent<CameraFollow>() : nullptr;
  if (!follow) {
    Log::Error("gamemanager: the main camera has no CameraFollow to hand over");
    return;
  }
  follow->move = true;
}

void gamemanager::Awake() {
  Log::Info("{}", sd::BoolText(levelRepeat));
  Instance = this;
  crownPos = transform().childCount() > 0 ? &transform().GetChild(0)->gameObject() : nullptr;
  if (popEffects) popEffects->SetActive(false);
  sd::GameObject* container = sd::World::Get().Find("partcipants", true);
  Particpants = container ? &container->transform() : nullptr;
  if (!container) Log::Error("gamemanager: no object named \"partcipants\"");
  if (!levelRepeat) roundOneNames.clear();
  if (levelRepeat && container) {
    sd::Transform* second = container->transform().GetChild(1);
    // Checked before the removal below, which moves later children down one index.
    if (second && second->gameObject().CompareTag("AI")) ++killedno;
    Log::Info("=======> destroys{}", destroyObject);
    // 0 stands for no removal, so child 0 cannot be dropped here. With four children and
    // destroyObject 2, three remain and placesLeft starts at 3 − 1 − 0 = 2.
    if (destroyObject != 0) {
      // At once, so the count and the indices below already leave it out.
      if (sd::Transform* gone = container->transform().GetChild(destroyObject))
        sd::DestroyImmediate(&gone->gameObject());
    }
    SetMainCameraMove();
    Log::Info("{}", container->transform().childCount());
  }
  if (container)
    for (sd::Transform* c : container->transform().children()) playerList.emplace_back(c);
  aS = GetComponent<sd::AudioSource>();
}

void gamemanager::Start() {
  stateGame = GameState::non;
  Log::Info("====> {}", sd::BoolText(IsPlayGame));
  if (IsPlayGame) {
    // Cleared before use, so one request starts one load only.
    IsPlayGame = false;
    StartGameMethod();
  }
}

void gamemanager::StartGameMethod() {
  stateGame = GameState::playing;
  if (AudioManager::Instance) AudioManager::Instance->StopBackGroundSound();
  Log::Info("StartMethor");
  // Awake has already read the flag, so the current round is unaffected; the next load counts as a
  // repeat unless something clears it first.
  if (!levelRepeat) levelRepeat = true;
  StartCoroutine(Countdown());
}

void gamemanager::ShowImage(int index, bool on) {
  if (sd::GameObject* img = getSetGoImageList[static_cast<size_t>(index)].get()) img->SetActive(on);
}

sd::Routine gamemanager::Countdown() {
  if (canvasmanager::Instance && canvasmanager::Instance->menuPanel)
    canvasmanager::Instance->menuPanel->SetActive(false);
  // Looks the manager up at each call instead of holding it across the waits; without one the
  // countdown runs on silently.
  auto effect = [](SoundEffect e) {
    if (AudioManager* s = AudioManager::Instance.get()) s->PlayEffect(e);
  };
  ShowImage(0, true);
  effect(SoundEffect::beep);
  co_await sd::WaitForSeconds(1);
  ShowImage(0, false);
  ShowImage(1, true);
  effect(SoundEffect::beep);
  co_await sd::WaitForSeconds(1);
  ShowImage(1, false);
  ShowImage(2, true);
  effect(SoundEffect::go);
  co_await sd::WaitForSeconds(1);
  ShowImage(2, false);
  SetMainCameraMove();
  if (AudioManager::Instance && AudioManager::Instance->audioInGame)
    AudioManager::Instance->audioInGame->Play();
}

void gamemanager::Winmethod() {
  if (popEffects) popEffects->SetActive(true);
}

void gamemanager::reduceSize() {
  if (!popEffects) return;
  if (auto* ps = popEffects->GetComponent<sd::ParticleSystem>()) ps->startSize = 0.2f;
}
