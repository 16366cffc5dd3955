/*
 * Turns the pointer state of each frame into press, drag, release and click calls on the
 * components under the pointer. BeginFrame picks Press, Move or Release, which share data_ and
 * down_ for the length of one gesture. Press fixes the receiving objects by a raycast and a climb
 * through the parents, and later calls go to those objects even when the pointer has left them.
 * Raycasts walk the root canvases in draw order, using a list of canvas objects kept sorted by
 * world order.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"

namespace sd {

namespace {

// Components that are not Behaviours have no enabled flag and count as live.
bool Live(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  return !b || b->enabled();
}

template <class Handler>
bool HasHandler(const GameObject& go) {
  for (auto& c : go.components())
    if (dynamic_cast<Handler*>(c.get()) && Live(c.get())) return true;
  return false;
}

// Calls `fn` on every enabled component of `go` that implements Handler, in component order.
template <class Handler, class Fn>
void Send(GameObject* go, Fn fn) {
  if (!go || !go->activeInHierarchy()) return;
  // Targets are gathered as Refs before the first call because a handler may add or destroy
  // components, which would upset a loop over the live list. Each one is tested again just before
  // its own call, since an earlier handler may have disabled or deactivated it.
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (dynamic_cast<Handler*>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (c && Live(c) && c->gameObject().activeInHierarchy()) fn(*dynamic_cast<Handler*>(c));
  }
}

// Visits an object's own graphics before its children, so fn sees hits from the bottom of the
// drawing order to the top.
template <class Fn>
void Collect(GameObject& go, const Vector2& p, Fn& fn) {
  if (!go.activeInHierarchy()) return;
  if (Mask* m = go.GetComponent<Mask>(); m && m->enabled()) {
    RectTransform* rt = go.GetComponent<RectTransform>();
    // A point outside the mask drops the whole subtree, including graphics on the mask's own
    // object.
    if (rt && !rt->ContainsScreenPoint(p)) return;
  }
  const TypeInfo& graphic = TypeOf<Graphic>();  // told by registered type: cheaper than a cast
  for (const auto& c : go.components()) {
    if (!c->type().IsA(graphic)) continue;
    auto* g = static_cast<Graphic*>(c.get());
    if (!g->enabled() || !g->raycastTarget) continue;
    RectTransform* rt = g->rectTransform();
    if (rt && rt->ContainsScreenPoint(p)) fn(g);
  }
  for (Transform* c : go.transform().children()) Collect(c->gameObject(), p, fn);
}

}  // namespace

EventSystem::EventSystem() {
  Input::SetWidgetHitTest([](Vector2 p) {
    EventSystem* es = World::Get().Find<EventSystem>();
    return es && es->IsPointerOverInteractable(p);
  });
  // Canvases that woke before this system began.
  for (GameObject* go : World::Get().Objects())
    if (go->GetComponent<Canvas>()) AddCanvasObject(*go);
}

void EventSystem::AddCanvasObject(GameObject& go) {
  // Dead references must go first: the search below dereferences each entry it compares.
  std::erase_if(canvasObjects_, [](const Ref<GameObject>& r) { return !r; });
  const auto at =
      std::lower_bound(canvasObjects_.begin(), canvasObjects_.end(), go.worldOrder(),
                       [](const Ref<GameObject>& r, std::uint64_t order) { return r->worldOrder() < order; });
  // An object already listed is found at its own place, so adding it both from the constructor and
  // from Canvas::Awake leaves one entry.
  if (at != canvasObjects_.end() && at->get() == &go) return;
  canvasObjects_.insert(at, Ref<GameObject>(&go));
}

// The hit test looks the installed system up at each press, so it outlives any one of them.
EventSystem::~EventSystem() = default;

template <class Fn>
void EventSystem::ForEachHit(const Vector2& screen, Fn fn) const {
  // This buffer is a member reused by each hit test, so fn must not start another one while the
  // loop below is walking it.
  std::vector<Canvas*>& roots = roots_;
  roots.clear();
  // Only objects that have had a canvas can have one; they are kept in the world's order, as the
  // world lists its objects.
  std::erase_if(canvasObjects_, [](const Ref<GameObject>& r) { return !r; });
  for (const Ref<GameObject>& ref : canvasObjects_) {
    GameObject* go = ref.get();
    if (!go->activeInHierarchy()) continue;
    // The first canvas of the object, found by registered type (cheaper than a cast of each
    // component of every object).
    Canvas* c = nullptr;
    for (const auto& comp : go->components())
      if (comp->type().IsA(TypeOf<Canvas>())) {
        c = static_cast<Canvas*>(comp.get());
        break;
      }
    // Nested canvases are left out because Collect reaches their graphics through the root;
    // listing them too would report those hits twice.
    if (c && c->enabled() && c->isRootCanvas()) roots.push_back(c);
  }
  // By sort order, ties in object order (an insertion sort: there are few, and it needs no buffer).
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortOrder < roots[j - 1]->sortOrder; --j)
      std::swap(roots[j], roots[j - 1]);
  for (Canvas* c : roots) Collect(c->gameObject(), screen, fn);
}

std::vector<Graphic*> EventSystem::RaycastAll(const Vector2& screen) const {
  std::vector<Graphic*> hits;
  ForEachHit(screen, [&](Graphic* g) { hits.push_back(g); });
  // Hits arrive bottom first; reversed, the topmost graphic is at index 0.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* EventSystem::Raycast(const Vector2& screen) const {
  Graphic* top = nullptr;
  // Each hit replaces the one before, so the last drawn remains, without building a list.
  ForEachHit(screen, [&](Graphic* g) { top = g; });
  return top;
}

// Climbs from the hit graphic to the nearest object with a live handler, so a press on a label
// inside a button reaches the button. No hit gives null.
GameObject* EventSystem::PressHandlerFor(Graphic* hit) {
  for (GameObject* g = hit ? &hit->gameObject() : nullptr; g; g = g->parentObject())
    if (HasHandler<PointerHandler>(*g)) return g;
  return nullptr;
}

GameObject* EventSystem::DragHandlerFor(Graphic* hit) {
  for (GameObject* g = hit ? &hit->gameObject() : nullptr; g; g = g->parentObject())
    if (HasHandler<DragHandler>(*g)) return g;
  return nullptr;
}

bool EventSystem::IsPointerOverInteractable(const Vector2& screen) const {
  Graphic* hit = Raycast(screen);
  if (!hit) return false;
  // A drag handler counts at once, without asking whether a Selectable is interactable.
  if (DragHandlerFor(hit)) return true;
  GameObject* press = PressHandlerFor(hit);
  if (!press) return false;
  for (auto& c : press->components()) {
    if (!dynamic_cast<PointerHandler*>(c.get()) || !Live(c.get())) continue;
    auto* s = dynamic_cast<Selectable*>(c.get());
    // A pointer handler that is not a Selectable has no interactable state and counts as it is.
    if (!s || s->IsInteractable()) return true;
  }
  return false;
}

bool EventSystem::Click(Button& button) { return button.Press(); }

bool EventSystem::Click(std::string_view nameOrPath) {
  GameObject* go = World::Get().Find(nameOrPath);
  Button* b = go ? go->GetComponent<Button>() : nullptr;
  return b && Click(*b);
}

InputField* EventSystem::focusedInputField() const { return focused_.get(); }

void EventSystem::SetFocus(InputField* field) {
  InputField* old = focused_.get();
  // The new focus is stored before the old field is deactivated, so anything that call runs
  // already sees the new field as focused.
  focused_ = Ref<InputField>(field);
  if (old && old != field) old->DeactivateInputField();
}

void EventSystem::BeginFrame() {
  const Vector2 pos = Input::mousePosition();
  // At most one branch runs per frame. Holding and releasing count only after a press was handled
  // here, which down_ records.
  if (Input::rawPressed())
    Press(pos);
  else if (Input::rawHeld() && down_)
    Move(pos);
  else if (Input::rawReleased() && down_)
    Release(pos);
}

void EventSystem::Press(const Vector2& pos) {
  Graphic* hit = Raycast(pos);
  data_ = PointerEventData{};
  data_.position = data_.pressPosition = pos;
  data_.pointerPress = PressHandlerFor(hit);
  data_.pointerDrag = DragHandlerFor(hit);
  data_.eligibleForClick = true;
  down_ = true;
  // Focus is dropped before OnPointerDown goes out, so a newly pressed widget is told after the
  // old field has let go. Pressing the focused field's own object keeps its focus.
  if (InputField* f = focused_.get(); f && &f->gameObject() != data_.pointerPress.get())
    f->DeactivateInputField();
  Send<PointerHandler>(data_.pointerPress.get(), [&](PointerHandler& h) { h.OnPointerDown(data_); });
  // Widgets that follow the finger from the first touch (sliders) start their drag at once.
  GameObject* drag = data_.pointerDrag.get();
  bool immediate = false;
  // One handler that declines the threshold is enough to start the drag for all handlers on the
  // object.
  Send<DragHandler>(drag, [&](DragHandler& h) { immediate = immediate || !h.useDragThreshold(); });
  if (drag && immediate) {
    data_.dragging = true;
    Send<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(data_); });
  }
}

void EventSystem::Move(const Vector2& pos) {
  // Taken before position is overwritten, so delta is the travel since the last handled frame.
  data_.delta = pos - data_.position;
  data_.position = pos;
  GameObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  // Measured from the press point, not per frame, so slow drags count too: with a threshold of 10,
  // steps of 4 pixels in one direction start the drag on the third, at 12.
  if (!data_.dragging && glm::length(pos - data_.pressPosition) >= dragThreshold) {
    data_.dragging = true;
    if (data_.pointerPress.get() != drag) {
      // The drag takes over: the pressed widget is released without a click.
      Send<PointerHandler>(data_.pointerPress.get(), [&](PointerHandler& h) { h.OnPointerUp(data_); });
      data_.eligibleForClick = false;
      // With the press cleared, Release sends no second OnPointerUp. When one object handles both
      // press and drag, this block is skipped and a click stays possible.
      data_.pointerPress = nullptr;
    }
    Send<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(data_); });
  }
  // Also runs in the frame that began the drag, so OnBeginDrag is followed at once by an OnDrag
  // carrying that frame's movement only.
  if (data_.dragging && data_.delta != Vector2(0, 0))
    Send<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(const Vector2& pos) {
  data_.delta = pos - data_.position;
  data_.position = pos;
  // The last movement is delivered before the release, so a dragged widget ends at the final
  // position.
  if (data_.dragging && data_.delta != Vector2(0, 0))
    Send<DragHandler>(data_.pointerDrag.get(), [&](DragHandler& h) { h.OnDrag(data_); });
  GameObject* press = data_.pointerPress.get();
  Send<PointerHandler>(press, [&](PointerHandler& h) { h.OnPointerUp(data_); });
  // A click needs the release point to lead to the same handler object, though not to the same
  // graphic: pressing a button's label and releasing on its background still clicks.
  if (press && data_.eligibleForClick && PressHandlerFor(Raycast(pos)) == press)
    Send<PointerHandler>(press, [&](PointerHandler& h) { h.OnPointerClick(data_); });
  // Comes after the click, and dragging is cleared only afterwards, so click and end-drag handlers
  // can still read it as true.
  if (data_.dragging) Send<DragHandler>(data_.pointerDrag.get(), [&](DragHandler& h) { h.OnEndDrag(data_); });
  down_ = false;
  data_.dragging = false;
}

}  // namespace sd
