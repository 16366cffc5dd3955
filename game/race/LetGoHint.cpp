#include "game/race/LetGoHint.h"

#include "engine/core/Reset.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/race/gamemanager.h"
#include "game/runners/playerScript.h"

SD_REGISTER_COMPONENT_BASE(LetGoHint, sd::Behaviour)
SD_ON_RESET(LetGoHint, ResetOrder::Game, [] { LetGoHint::Instance.reset(); })

void LetGoHint::Register(sd::TypeBuilder<LetGoHint>& t) {
  t.field("box", &LetGoHint::box).field("target", &LetGoHint::target).field("radius", &LetGoHint::radius);
}

void LetGoHint::Awake() {
  Instance = this;
  if (box) box->SetActive(false);
}

void LetGoHint::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void LetGoHint::Hide() {
  if (box) box->SetActive(false);
  state_ = State::Done;
}

void LetGoHint::Update() {
  if (state_ == State::Done || !target || !box) return;
  const playerScript* player = playerScript::Instacne.get();
  const gamemanager* gm = gamemanager::Instance.get();
  const bool racing = player && gm && gm->gameStart && !player->endgame;
  const bool held = playerScript::Finger::Read().held;
  const bool near =
      player && sd::math::Distance(player->transform().position(), target->position()) <= radius;
  if (state_ == State::Showing) {
    // The lesson is learnt when the finger lifts. A runner knocked down by the hazard comes back
    // before it with the hint still up; one that got past it leaves the hint behind.
    if (!held || !racing || !near) Hide();
    return;
  }
  if (sd::PlayerPrefs::GetInt(shownKey, 0) != 0) {
    state_ = State::Done;
    return;
  }
  if (!racing || !held || !near || player->isHit()) return;
  sd::PlayerPrefs::SetInt(shownKey, 1);
  box->SetActive(true);
  state_ = State::Showing;
}
