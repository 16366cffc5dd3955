/*
 * Finds a runner's parts by walking fixed child indices, and carries out the shared steps on the
 * HUD and race manager when a race or round ends. The tree lookups pass a null on, so a missing
 * level yields null at the end instead of a failed access. The HUD is reached through its Instance
 * and skipped when absent.
 */
#include "game/runners/RunnerParts.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"

namespace runner_parts {

namespace {
sd::GameObject* Child(const sd::GameObject* go, int index) {
  sd::Transform* c = go ? go->transform().GetChild(index) : nullptr;
  return c ? &c->gameObject() : nullptr;
}
}  // namespace

sd::GameObject* Body(const sd::GameObject& runner) { return Child(&runner, 0); }

sd::GameObject* Model(const sd::GameObject& runner) { return Child(Body(runner), 0); }

sd::Animator* Animator(const sd::GameObject& runner) {
  sd::GameObject* model = Model(runner);
  return model ? model->GetComponent<sd::Animator>() : nullptr;
}

sd::Collider* BodyCollider(const sd::GameObject& runner) {
  sd::GameObject* holder = Child(Model(runner), 0);
  return holder ? holder->GetComponent<sd::Collider>() : nullptr;
}

sd::GameObject* Dust(const sd::GameObject& runner) { return Child(&runner, 1); }

void HideCrown() {
  sd::GameObject* crown = nullptr;
  if (canvasmanager* canvas = canvasmanager::Instance.get()) crown = canvas->crownPos.get();
  if (!crown)
    if (gamemanager* gm = gamemanager::Instance.get()) crown = gm->crownPos.get();
  if (crown) crown->SetActive(false);
}

void HideHud() {
  canvasmanager* hud = canvasmanager::Instance.get();
  if (hud && hud->uIPanel) hud->uIPanel->SetActive(false);
}

void ShowLoss(gamemanager& gm) {
  if (canvasmanager* hud = canvasmanager::Instance.get()) hud->LossUI();
  // The state changes even when there is no HUD to show the loss.
  gm.stateGame = GameState::loss;
}

void BackToRoundOne() {
  // These are statics and outlast the scene, so a reload alone would not reset them.
  gamemanager::levelRepeat = false;
  gamemanager::killedno = 0;
}

void MarkForRemoval(const sd::Transform& runner) {
  // A single index is kept, so a later call replaces an earlier one.
  gamemanager::destroyObject = runner.GetSiblingIndex();
  sd::Log::Info("{}", gamemanager::destroyObject);
}

}  // namespace runner_parts
