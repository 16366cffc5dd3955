/*
 * Pushes an AI runner once per physics step until it meets the podium volume or is eliminated. A
 * free place leads through TakePlace to two timed calls, a full podium to Lose and removal from
 * the player list.
 */
#include "game/runners/enemyforce.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(enemyforce, RunnerFinish)

void enemyforce::Register(sd::TypeBuilder<enemyforce>& t) {
  t.field("myColls", &enemyforce::myColls)
      .op("DanceMethod", &enemyforce::DanceMethod)
      .op("stop", &enemyforce::stop)
      .op("looseMethod", &enemyforce::looseMethod);
}

void enemyforce::Awake() { TakeParts(); }

void enemyforce::Start() {
  SetAnim("run", true);
  smokeEffect = runner_parts::Dust(gameObject());
  SetSmoke(true);
  EnterStretch();
}

void enemyforce::FixedUpdate() {
  if (!dontMove) Push();
}

void enemyforce::OnTriggerEnter(sd::Collider& other) {
  if (!other.CompareTag("climb") || !CompareTag("AI") || loose) return;
  gamemanager* gm = gamemanager::Instance.get();
  if (!gm) return;
  // With four runners listed and winPos at 2, placesLeft gives 4 - 1 - 2 = 1: this runner gets the
  // last place and the next arrival loses.
  if (gm->placesLeft() > 0) {
    TakePlace(*gm, other, 0.09f);
    // TakePlace made the body a trigger for the climb; stop makes it solid again before the dance
    // begins.
    Invoke("stop", 1.8f);
    Invoke("DanceMethod", 3.1f);
    return;
  }
  // Every place is taken: this runner has lost the round.
  Lose();
  runner_parts::MarkForRemoval(transform());
  auto& list = gm->playerList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const sd::Ref<sd::Transform>& t) { return t.get() == &transform(); }),
             list.end());
}

void enemyforce::DanceMethod() {
  SetAnim("dance", true);
  SetAnim("Win1", true);
}

void enemyforce::stop() {
  if (myColls) myColls->setIsTrigger(false);
}

void enemyforce::looseMethod() {
  // Makes OnTriggerEnter ignore the podium from here on.
  loose = true;
  Lose();
  runner_parts::MarkForRemoval(transform());
}
