#include "apps/common/BackAction.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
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

sd::GameObject* TopPanel() {
  const sd::TypeInfo* panel = sd::Registry::Get().Find("FrameBase");
  const sd::TypeInfo* home = sd::Registry::Get().Find("HomePanel");
  if (!panel) return nullptr;
  // Drawing order: the root canvases by their sort order (a stable sort, as the interface is drawn),
  // then each one's objects in hierarchy order.
  std::vector<sd::GameObject*> roots = sd::World::Get().Roots();
  auto order = [](sd::GameObject* go) {
    const sd::Canvas* c = go->GetComponent<sd::Canvas>();
    return c ? c->sortOrder : 0;
  };
  std::stable_sort(roots.begin(), roots.end(),
                   [&](sd::GameObject* a, sd::GameObject* b) { return order(a) < order(b); });
  sd::GameObject* top = nullptr;
  auto visit = [&](auto& self, sd::GameObject& go) -> void {
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components())
      // The home menu is the level's own screen, not a panel over it: nothing to go back to.
      if (c->type().IsA(*panel) && !(home && c->type().IsA(*home))) top = &go;
    for (sd::Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  for (sd::GameObject* root : roots) visit(visit, *root);
  return top;
}

void Back() {
  if (PauseRace()) return;
  if (sd::GameObject* top = TopPanel()) top->SendMessage("Hide");
}

}  // namespace stickdash
