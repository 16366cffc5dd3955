/*
 * Pushes the player's runner along the finish stretch from the physics step and settles its race
 * at the podium trigger. Update watches the count of taken places and shows the loss when the last
 * one goes to somebody else. A podium entry with a place left starts the win: slow motion, sounds,
 * TurnOff to end the slow motion, and later the dance. The flags isWin and over keep the win and
 * the loss from both being shown.
 */
#include "game/runners/playerForce.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/menus/DontDestroy.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"
#include "game/services/AudioManager.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(playerForce, RunnerFinish)

void playerForce::Register(sd::TypeBuilder<playerForce>& t) {
  t.op("DanceMethod", &playerForce::DanceMethod);
}

void playerForce::Awake() {
  TakeParts();
  isWin = false;
  smokeEffect = runner_parts::Dust(gameObject());
  SetSmoke(false);
}

void playerForce::Start() {
  EnterStretch();
  gameManager = gamemanager::Instance;
}

gamemanager* playerForce::Manager() const {
  // Callers get the current instance while the stored reference is empty, as it is before Start.
  return gameManager ? gameManager.get() : gamemanager::Instance.get();
}

void playerForce::Update() {
  gamemanager* gm = Manager();
  if (!gm) return;
  const int places = static_cast<int>(gm->playerList.size()) - 1;
  Log::Info("{}       {}", gm->winPos, places);
  // With five runners there are four places, so the loss is due at winPos 4. A player who took the
  // fourth has isWin set and is passed over.
  if (gm->winPos < places || over || gm->stateGame == GameState::loss || isWin) return;
  Log::Info("=========> fail force");
  runner_parts::ShowLoss(*gm);
  runner_parts::HideHud();
  over = true;
  dontMove = true;
}

void playerForce::FixedUpdate() {
  const gamemanager* gm = Manager();
  if (dontMove || (gm && gm->dontmove)) {
    SetSmoke(false);
    return;
  }
  // The finger is read here, once per physics step.
  if (sd::Input::GetMouseButtonDown(0)) SetAnim("run", true);
  // A kinematic body ignores impulses, so neither the push nor the stop applies until EnterStretch
  // has made it dynamic.
  const bool dynamic = rb && !rb->isKinematic();
  if (sd::Input::GetMouseButton(0) && dynamic) {
    Push();
    SetSmoke(true);
  }
  if (sd::Input::GetMouseButtonUp(0) && dynamic) {
    // Letting go stops the runner dead.
    rb->setVelocity(sd::Vector3(0));
    anim = false;
    SetAnim("run", false);
    SetSmoke(false);
  }
}

void playerForce::OnTriggerEnter(sd::Collider& other) {
  // TakePlace removes the runner's tag, so another podium contact after a win ends here.
  if (!other.CompareTag("climb") || !CompareTag("Player")) return;
  if (AudioManager::Instance) AudioManager::Instance->SetSoundPlayer(SoundPlayerState::none, false);
  gamemanager* gm = Manager();
  if (!gm) return;

  if (gm->placesLeft() <= 0) {
    // Arrived last: the loss was shown when the last place went.
    Lose();
    runner_parts::BackToRoundOne();
    return;
  }

  isWin = true;
  if (canvasmanager* canvas = canvasmanager::Instance.get()) canvas->EliminatedTextMethod();
  runner_parts::HideHud();
  TakePlace(*gm, other, 0.14f);
  // Read after TakePlace has counted the player in: the second to arrive finds winPos at 1 and is
  // recorded as 2.
  gm->playerPlace = gm->winPos;
  if (AudioManager* s = AudioManager::Instance.get()) {
    s->PlayEffect(SoundEffect::winJingle);
    s->PlayEffect(SoundEffect::cheer);
  }
  gm->rotate = true;
  // Half speed lasts until TurnOff sets the scale back to 1, so that routine has to be started
  // with it.
  sd::Time::setTimeScale(0.5f);
  StartCoroutine(TurnOff());
  gm->Winmethod();
  Invoke("DanceMethod", 3.1f);
}

sd::Routine playerForce::TurnOff() {
  co_await sd::WaitForSeconds(1.8);
  sd::Time::setTimeScale(1);
  if (myColls) myColls->setIsTrigger(false);
}

void playerForce::DanceMethod() {
  SetAnim("dance", true);
  // Clears the win poses first, so that the worn dance is not mixed with an earlier one.
  for (const char* win : {"Win1", "Win2", "Win3", "Win4", "Win5"}) SetAnim(win, false);
  const DontDestroy* root = DontDestroy::Instance.get();
  if (!root) return;
  for (const SkinInfo& item : root->skinCurrent) {
    if (item.typeSkin != SkinType::dance) continue;
    // The item's name doubles as the animator parameter. The first dance in the list wins; with
    // none worn, plain "dance" remains.
    SetAnim(item.name, true);
    break;
  }
}
