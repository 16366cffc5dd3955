#include "apps/desktop/BackAction.h"

#include "engine/core/Engine.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"

namespace stickdash {

bool RaceRunning() {
  const gamemanager* gm = gamemanager::Instance.get();
  return gm && gm->stateGame == GameState::playing && !gm->dontmove && !gm->rotate &&
         sd::Time::timeScale() > 0;
}

bool PauseRace() {
  if (!RaceRunning()) return false;
  canvasmanager* canvas = canvasmanager::Instance.get();
  // The pause action belongs to the level's canvas; a level without one cannot be paused.
  return canvas && canvas->gameObject().SendMessage("OnButtonPause") > 0;
}

void Back() {
  if (PauseRace()) return;
  // The panel on top: the last shown panel in drawing order.
  const sd::TypeInfo* panel = sd::Registry::Get().Find("FrameBase");
  if (!panel) return;
  sd::GameObject* top = nullptr;
  auto visit = [&](auto& self, sd::GameObject& go) -> void {
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components())
      if (c->type().IsA(*panel)) top = &go;
    for (sd::Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  for (sd::GameObject* root : sd::World::Get().Roots()) visit(visit, *root);
  if (top) top->SendMessage("Hide");
}

}  // namespace stickdash
