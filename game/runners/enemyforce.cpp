#include "game/runners/enemyforce.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "game/runners/RunnerParts.h"

using sd::Log;

SD_REGISTER_COMPONENT_BASE(enemyforce, sd::Behaviour)

void enemyforce::Register(sd::TypeBuilder<enemyforce>& t) {
  t.field("myColls", &enemyforce::myColls)
      .op("DanceMethod", &enemyforce::DanceMethod)
      .op("stop", &enemyforce::stop)
      .op("looseMethod", &enemyforce::looseMethod);
}

void enemyforce::Awake() {
  force = 4.5f;
  rb = GetComponent<sd::Rigidbody>();
  aIAnim = runner_parts::Animator(gameObject());
  myColls = runner_parts::BodyCollider(gameObject());
}

void enemyforce::Start() {
  SetAnim("run", true);
  smokeEffect = runner_parts::Dust(gameObject());
  if (smokeEffect) smokeEffect->SetActive(true);
  if (rb) rb->setIsKinematic(false);
  runner_parts::HideCrown();
}

void enemyforce::FixedUpdate() {
  if (dontMove || !rb) return;
  rb->AddForce(sd::math::forward() * force, sd::ForceMode::Impulse);
}

void enemyforce::OnTriggerEnter(sd::Collider& other) {
  if (!other.CompareTag("climb") || !CompareTag("AI") || loose) return;
  gamemanager* gm = gamemanager::Instance.get();
  if (!gm) return;
  if (gm->placesLeft() > 0) {
    ++gm->winPos;
    Log::Info("{}got{}", gameObject().name, gm->winPos);
    gameObject().tag = "Untagged";
    colls = &other;
    if (myColls) myColls->setIsTrigger(true);
    dontMove = true;
    if (smokeEffect) smokeEffect->SetActive(false);
    SetAnim("climb", true);
    runner_parts::PodiumHop(rb.get(), 0.09f);
    Invoke("stop", 1.8f);
    Invoke("DanceMethod", 3.1f);
    return;
  }
  // Every place is taken: this runner has lost the round.
  Halt();
  SetAnim("loose", true);
  gamemanager::destroyObject = transform().GetSiblingIndex();
  auto& list = gm->playerList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const sd::Ref<sd::Transform>& t) { return t.get() == &transform(); }),
             list.end());
  Log::Info("{}", gamemanager::destroyObject);
}

void enemyforce::Halt() {
  if (rb) rb->setVelocity(sd::Vector3(0));
  if (myColls) myColls->setIsTrigger(false);
  dontMove = true;
}

void enemyforce::DanceMethod() {
  SetAnim("dance", true);
  SetAnim("Win1", true);
}

void enemyforce::stop() {
  if (myColls) myColls->setIsTrigger(false);
}

void enemyforce::looseMethod() {
  loose = true;
  Halt();
  SetAnim("loose", true);
  gamemanager::destroyObject = transform().GetSiblingIndex();
  Log::Info("{}", gamemanager::destroyObject);
}

void enemyforce::SetAnim(const char* param, bool on) {
  if (aIAnim) aIAnim->SetBool(param, on);
}
