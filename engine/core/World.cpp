/*
 * Runs the life of game objects and their components, from creation through each frame to
 * destruction, along with the systems, resources, routines and delayed calls that go with them.
 * New objects are first adopted into the world and then activated, so creation hooks run when
 * their whole batch is live. Step drives one frame in a fixed order and leaves queued destruction
 * to its end. Hooks may create, disable or destroy objects while lists are being walked, so
 * destroyed ones move to graveyards and are freed at the end of the frame (or in ClearAll), and
 * the frame lists blank an entry instead of erasing it.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <utility>

#include "engine/core/BlockPool.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Reset.h"
#include "engine/core/Time.h"

namespace sd {

// Leaves the earlier world alone; Renew is the one that deletes it. The constructor runs before
// current_ is assigned, so it cannot reach the new world through current_.
World& World::Begin() {
  current_ = new World();
  ++detail::worldGeneration;
  return *current_;
}

// The old world is deleted while current_ still points to it, because hooks run from its
// destructor look the current world up. The pointer is cleared only after that.
World& World::Renew() {
  delete current_;
  current_ = nullptr;
  return Begin();
}

World::~World() {
  // Still the current world while it ends: the hooks of its objects and systems read its time,
  // its preferences and its other resources, which go last, newest first.
  ClearAll();
  // Systems go after the objects, so an OnDestroy can still find them.
  ClearSystems();
  ClearAll();  // anything the systems' shutdown left
  while (!resourcesMade_.empty()) {
    HeldResource& r = resources_[static_cast<size_t>(resourcesMade_.back())];
    resourcesMade_.pop_back();
    // The slot is emptied before the destroyer runs. If the destroyer asks for the same resource,
    // a new value is made and listed, and this loop destroys that one too.
    r.destroy(std::exchange(r.value, nullptr));
  }
}

SD_ON_RESET(World, ResetOrder::World, [] { World::Renew(); })

// ---------------------------------------------------------------------------------------------
// Resources

namespace detail {
// Numbers come from one process-wide counter and are not reused, so a slot means the same resource
// in each world that follows.
int NewResourceSlot() {
  static int next = 0;
  return next++;
}

void* CurrentResource(int slot, ResourceMaker make, ResourceDestroyer destroy) {
  return World::Get().Resource(slot, make, destroy);
}
}  // namespace detail

// Makes the value at the first request. The table grows to fit the slot: slot 5 in an empty table
// gives six entries, the other five empty until asked for. The order of making is noted for the
// destructor, which goes through it backwards.
void* World::Resource(int slot, detail::ResourceMaker make, detail::ResourceDestroyer destroy) {
  const auto at = static_cast<size_t>(slot);
  if (at >= resources_.size()) resources_.resize(at + 1);
  HeldResource& r = resources_[at];
  if (!r.value) {
    r.value = make();
    r.destroy = destroy;
    resourcesMade_.push_back(slot);
  }
  return r.value;
}

// ---------------------------------------------------------------------------------------------
// Systems

void World::InstallSystem(std::type_index type, std::unique_ptr<System> system,
                          std::initializer_list<SystemSlot> slots) {
  // A second system of the same type replaces the first. Its phase entries hold plain pointers, so
  // they must go before the system itself is erased.
  for (auto it = systems_.begin(); it != systems_.end(); ++it) {
    if (it->type != type) continue;
    for (auto& list : phases_)
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const PhaseEntry& e) { return e.system == it->system.get(); }),
                 list.end());
    systems_.erase(it);
    break;
  }
  System* raw = system.get();
  systems_.push_back({type, std::move(system)});
  // A system may have slots in several phases. With orders 0, 0, 10 in the list, a new slot of
  // order 0 goes in at index 2, behind its equals.
  for (const SystemSlot& slot : slots) {
    auto& list = phases_[static_cast<size_t>(slot.phase)];
    // After every entry of a lower or equal order: ties keep install order.
    auto at = std::upper_bound(list.begin(), list.end(), slot.order,
                               [](int order, const PhaseEntry& e) { return order < e.order; });
    list.insert(at, {slot.order, raw});
  }
}

// Null when no system of exactly this type is installed.
System* World::FindSystem(std::type_index type) const {
  for (const InstalledSystem& s : systems_)
    if (s.type == type) return s.system.get();
  return nullptr;
}

// Logs once for each type, so a lookup that fails every frame does not fill the log. ClearSystems
// forgets what was reported.
void World::ReportMissing(std::type_index type, std::string_view name) {
  if (std::find(missingReported_.begin(), missingReported_.end(), type) != missingReported_.end()) return;
  missingReported_.push_back(type);
  Log::Error("no {} system is installed: the program must install it at start-up", name);
}

// The phase lists hold plain pointers into systems_, so they are emptied before any system is
// destroyed.
void World::ClearSystems() {
  for (auto& list : phases_) list.clear();
  // Uninstalled newest first: a later system may lean on an earlier one.
  while (!systems_.empty()) systems_.pop_back();
  missingReported_.clear();
}

// Step does not call this; the caller decides when, and how often, a frame is drawn.
void World::Render() {
  ForEachSystem(Phase::Render, [](System& s) { s.Render(); });
}

// Roots() hands back a copy, which is needed because DestroyNow edits objects_. A root that an
// earlier root's hook already destroyed is still in the graveyard at that point, so its live_ flag
// can be read and DestroyNow skips it. The graveyards are emptied after the queues.
void World::ClearAll() {
  for (GameObject* root : Roots()) DestroyNow(root);
  for (auto& r : routines_) DestroyChain(r->root);
  routines_.clear();
  invokes_.clear();
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  delayedDestroy_.clear();
  pendingStart_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  fixedUpdates_.Clear();
  updates_.Clear();
  lateUpdates_.Clear();
}

// ---------------------------------------------------------------------------------------------
// Creation and activation

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  auto go = std::make_unique<GameObject>(name);
  GameObject* raw = go.get();
  // Keeps the new object's local values, so its pose is taken relative to the parent.
  if (parent) raw->transform().SetParent(parent, false);
  std::vector<std::unique_ptr<GameObject>> v;
  v.push_back(std::move(go));
  Adopt(std::move(v));
  Activate({raw});
  return raw;
}

// Takes ownership and makes the objects live, but runs no hooks; Activate does that afterwards.
// The rising worldOrder_ is the first sort key of the frame lists, so objects adopted earlier are
// updated earlier.
std::vector<GameObject*> World::Adopt(std::vector<std::unique_ptr<GameObject>> objects) {
  std::vector<GameObject*> out;
  out.reserve(objects.size());
  for (auto& g : objects) {
    g->live_ = true;
    Object::LifeChanged();
    g->worldOrder_ = ++nextObjectOrder_;
    out.push_back(g.get());
    objects_.push_back(g.get());
    owned_.push_back(std::move(g));
  }
  return out;
}

// A hook may create or activate more objects and so come back here. Each call leases its own list,
// so the inner call does not disturb the one being walked.
void World::Activate(const std::vector<GameObject*>& created) {
  Lease<ActivationItem> items(activationScratch_);
  OrderActivation(created, *items);
  for (const ActivationItem& item : *items) RunActivation(item);
}

// Activation in portions: the order is settled here once, and ContinueActivation then works
// through it.
World::Activation World::BeginActivation(const std::vector<GameObject*>& created) {
  Activation a;
  OrderActivation(created, a.items_);
  return a;
}

// Runs at least one item before asking `enough`, so each call makes progress: with five items and
// an `enough` that is always true, the fifth call returns true. Without `enough` it runs to the
// end.
bool World::ContinueActivation(Activation& a, const std::function<bool()>& enough) {
  while (!a.done()) {
    RunActivation(a.items_[a.next_++]);
    if (enough && enough()) break;
  }
  return a.done();
}

void World::OrderActivation(const std::vector<GameObject*>& created, std::vector<ActivationItem>& items) {
  // Creation hooks by (execution order, position): objects in the order given (a scene file's
  // order, parents before children), components in their order on the object.
  // Destroyed components and objects stay in memory until the end of the frame, so the plain
  // pointers below stay readable; alive() and live_ tell whether they are gone.
  bool ordered = false;
  for (GameObject* g : created) {
    // Inactive objects are left out; OnActiveChanged activates them when they become active.
    if (!g || !g->live_ || !g->activeInHierarchy()) continue;
    for (auto& c : g->components_)
      if (Behaviour* b = c->asBehaviour()) {
        const int order = b->type().executionOrder;
        // When each order is 0 the list is already right and needs no sort.
        ordered = ordered || order != 0;
        items.push_back({order, b});
      }
  }
  auto earlier = [](const ActivationItem& a, const ActivationItem& b) { return a.order < b.order; };
  if (ordered && items.size() > 32) {
    std::stable_sort(items.begin(), items.end(), earlier);
  } else if (ordered) {  // a stable insertion sort: no buffer to allocate
    // Only a strictly smaller order moves forward, so ties keep their place: orders 0, 5, 0, -1
    // become -1, 0, 0, 5 with the two zeros in their first order.
    for (size_t i = 1; i < items.size(); ++i)
      for (size_t j = i; j > 0 && earlier(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
  }
}

void World::RunActivation(const ActivationItem& item) {
  Behaviour* b = item.behaviour;
  // An earlier hook may have destroyed or deactivated it; its siblings carry on.
  if (!b->alive() || !b->gameObject().live_ || !b->gameObject().activeInHierarchy()) return;
  // Awake comes once in a behaviour's life, even when it is disabled. The flag is set before the
  // call, so an Awake that switches its own object off and on does not run a second time.
  if (!b->awoken_) {
    b->awoken_ = true;
    b->Awake();
  }
  // Awake itself may have destroyed or deactivated the object, so the same test is made again.
  if (!b->alive() || !b->gameObject().live_ || !b->gameObject().activeInHierarchy()) return;
  // enabledCalled_ is already set if something enabled the behaviour during Awake; OnEnable must
  // not run twice.
  if (b->enabled_ && !b->enabledCalled_) EnableBehaviour(*b);
}

// A behaviour that has not started waits in pendingStart_ and joins the frame lists in RunStarts,
// so no update comes before Start. A started one rejoins at once. OnEnable is called last: if it
// disables the behaviour again, DisableBehaviour finds the flag and the list entries in place and
// can undo them.
void World::EnableBehaviour(Behaviour& b) {
  b.enabledCalled_ = true;
  if (!b.started_)
    pendingStart_.push_back(Ref<Behaviour>(&b));
  else
    JoinFrameLists(b);
  b.OnEnable();
}

// An entry in pendingStart_ is left where it is; RunStarts drops it if the behaviour is still
// disabled by then.
void World::DisableBehaviour(Behaviour& b) {
  b.enabledCalled_ = false;
  LeaveFrameLists(b);
  b.OnDisable();
}

void World::DisableObject(GameObject& g, bool stopRoutines) {
  // Goes by index and reads the size again each time, because an OnDisable may change the
  // component list.
  for (size_t i = 0; i < g.components_.size(); ++i) {
    auto* b = g.components_[i]->asBehaviour();
    if (!b) continue;
    if (stopRoutines) StopRoutines(*b);
    if (b->enabledCalled_) DisableBehaviour(*b);
  }
}

namespace {
// The objects of a subtree that are active in the hierarchy, parents first.
void CollectActive(GameObject& g, std::vector<GameObject*>& out) {
  // The first object is taken without a test, since OnActiveChanged also calls this for one that
  // has just become inactive. Below it, an inactive child cuts off its whole subtree: nothing
  // under it was active before or will be now.
  out.push_back(&g);
  for (Transform* c : g.transform().children())
    if (c->gameObject().activeSelf()) CollectActive(c->gameObject(), out);
}
}  // namespace

// wasActive is the state in the hierarchy before the change. Switching an object under an inactive
// parent leaves that state as it was, so no hook runs. The tree is collected before the first
// hook, so hooks that move objects do not change who is told.
void World::OnActiveChanged(GameObject& go, bool wasActive) {
  const bool now = go.activeInHierarchy();
  if (now == wasActive) return;
  Lease<GameObject*> tree(objectScratch_);
  CollectActive(go, *tree);
  if (now) {
    Activate(*tree);
  } else {
    // Objects destroyed by an OnDisable stay in memory until the end of the frame, not live.
    for (GameObject* g : *tree)
      if (g->live_) DisableObject(*g, true);
  }
}

void World::OnEnabledChanged(Behaviour& b, bool) {
  if (!b.gameObject().activeInHierarchy() || !b.awoken_) return;  // comes with the activation
  // Comparing enabled_ with enabledCalled_ makes a repeated setting harmless: OnEnable and
  // OnDisable take turns.
  if (b.enabled_ && !b.enabledCalled_)
    EnableBehaviour(b);
  else if (!b.enabled_ && b.enabledCalled_)
    DisableBehaviour(b);
}

// ---------------------------------------------------------------------------------------------
// The frame's lists

template <class T>
std::vector<T>* World::ScratchPool<T>::Take() {
  // The caller owns the vector until it hands it to Give. Clearing keeps the capacity, so once the
  // pool has grown, taking a list needs no allocation.
  if (free_.empty()) return new std::vector<T>();
  std::vector<T>* v = free_.back().release();
  free_.pop_back();
  v->clear();
  return v;
}

// Takes ownership back. The contents stay until Take hands the vector out again.
template <class T>
void World::ScratchPool<T>::Give(std::vector<T>* v) {
  free_.emplace_back(v);
}

// The list is sorted by (object, component). Blanked entries keep their keys, so the search works
// with holes in it: among (3,1), (3,2), (7,1), the key (5,1) gives index 2, the place to insert.
std::vector<World::FrameList::Entry>::iterator World::FrameList::Find(std::uint64_t object,
                                                                      std::uint64_t component) {
  return std::lower_bound(items_.begin(), items_.end(), std::pair{object, component},
                          [](const Entry& e, const std::pair<std::uint64_t, std::uint64_t>& k) {
                            return e.object < k.first || (e.object == k.first && e.component < k.second);
                          });
}

// Keeps the list sorted at any time, even during a pass. A behaviour taken out and added again
// before the sweep finds its old entry by key.
void World::FrameList::Add(Behaviour& b) {
  const std::uint64_t object = b.gameObject().worldOrder_, component = b.order_;
  auto it = Find(object, component);
  if (it != items_.end() && it->object == object && it->component == component) {
    it->behaviour = &b;  // back in its old slot
    return;
  }
  const size_t at = static_cast<size_t>(it - items_.begin());
  items_.insert(it, {object, component, &b});
  // Without this the one being called would be called again. With the cursor at 4 and an insert at
  // 2, the current entry moves to 5 and the cursor follows. An entry added behind the cursor's
  // place, at a higher index, is still called in this pass.
  if (running_ && at <= cursor_) ++cursor_;  // before the one being called: next pass
}

// Only blanks the entry, because erasing would shift the items under a running pass. The hole is
// swept at the end of the current or next ForEach.
void World::FrameList::Remove(Behaviour& b) {
  auto it = Find(b.gameObject().worldOrder_, b.order_);
  if (it == items_.end() || it->behaviour != &b) return;
  it->behaviour = nullptr;
  holes_ = true;
}

// Reads each entry by index, since a call may insert and so move the vector's storage. A behaviour
// removed earlier in the pass is a null entry by the time its turn comes, and is skipped.
template <class F>
void World::FrameList::ForEach(F call) {
  running_ = true;
  for (cursor_ = 0; cursor_ < items_.size(); ++cursor_) {
    Behaviour* b = items_[cursor_].behaviour;
    if (b) call(*b);
  }
  running_ = false;
  if (holes_) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Entry& e) { return !e.behaviour; }),
                 items_.end());
    holes_ = false;
  }
}

void World::FrameList::Clear() {
  items_.clear();
  holes_ = false;
}

// Joins only the lists for hooks its type has, so a type without Update costs nothing in that
// pass. inFrameLists_ makes repeated joins and leaves do nothing.
void World::JoinFrameLists(Behaviour& b) {
  if (b.inFrameLists_) return;
  b.inFrameLists_ = true;
  const std::uint8_t hooks = b.type().frameHooks;
  if (hooks & kFixedUpdateHook) fixedUpdates_.Add(b);
  if (hooks & kUpdateHook) updates_.Add(b);
  if (hooks & kLateUpdateHook) lateUpdates_.Add(b);
}

void World::LeaveFrameLists(Behaviour& b) {
  if (!b.inFrameLists_) return;
  b.inFrameLists_ = false;
  const std::uint8_t hooks = b.type().frameHooks;
  if (hooks & kFixedUpdateHook) fixedUpdates_.Remove(b);
  if (hooks & kUpdateHook) updates_.Remove(b);
  if (hooks & kLateUpdateHook) lateUpdates_.Remove(b);
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the root, whichever object of the hierarchy was given.
  GameObject& root = go->transform().root()->gameObject();
  root.dontDestroyOnLoad_ = true;
}

// ---------------------------------------------------------------------------------------------
// Cloning

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  // The original's local pose is reused, now relative to the new parent.
  return InstantiateImpl(original, original.transform().localPosition(), original.transform().localRotation(),
                         parent, false);
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
  // Here position and rotation are world values, even under a parent.
  return InstantiateImpl(original, position, rotation, parent, true);
}

namespace {
// What the cloning passes share: `map` leads from each original object or component to its copy,
// `pairs` lists the components whose fields are still to be copied, `active` holds activity flags
// to apply later, and `built` owns the copies until Adopt takes them.
struct CloneState {
  CloneMap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  std::vector<std::pair<GameObject*, bool>> active;
  std::vector<std::unique_ptr<GameObject>> built;  // parents before children
};

// Builds the objects and empty components, without field values. Fields must wait because one may
// refer to something further down the tree that has no copy yet.
GameObject* CloneTree(const GameObject& src, CloneState& st, Transform* parent) {
  auto owned = std::make_unique<GameObject>(src.name);
  GameObject* go = owned.get();
  st.built.push_back(std::move(owned));
  go->tag = src.tag;
  go->layer = src.layer;
  st.map.map[&src] = go;
  st.map.map[&src.transform()] = &go->transform();
  st.active.emplace_back(go, src.activeSelf());
  if (parent) go->transform().SetParent(parent, false);
  go->transform().setLocalPosition(src.transform().localPosition());
  go->transform().setLocalRotation(src.transform().localRotation());
  go->transform().setLocalScale(src.transform().localScale());
  for (const auto& c : src.components()) {
    // The transform comes with the object and its values are set above. A component type without a
    // create function is left out of the clone.
    if (c.get() == &src.transform() || !c->type().create) continue;
    Component* copy = go->AddComponent(c->type());
    if (!copy) continue;
    st.map.map[c.get()] = copy;
    st.pairs.emplace_back(copy, c.get());
  }
  for (Transform* t : src.transform().children()) CloneTree(t->gameObject(), st, &go->transform());
  return go;
}
}  // namespace

GameObject* World::InstantiateImpl(const GameObject& original, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent, bool worldPose) {
  CloneState st;
  GameObject* root = CloneTree(original, st, nullptr);
  root->name = original.name + "(Clone)";
  // The map is complete now, so a field copy can look up the copy of anything in the cloned tree.
  for (auto& [copy, src] : st.pairs)
    for (const FieldInfo* f : copy->type().AllFields())
      f->copy(static_cast<void*>(copy), static_cast<const void*>(src), st.map);
  // Set directly, without going through OnActiveChanged, so no hook runs on a half-made clone.
  for (auto& [g, on] : st.active) g->activeSelf_ = on;
  for (auto& [g, on] : st.active) g->RefreshActive();  // parents first
  if (parent) root->transform().SetParent(parent, false);
  // Set after the parent, because a world pose can only be turned into local values once the
  // parent is known.
  if (worldPose) {
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  } else {
    root->transform().setLocalPosition(position);
    root->transform().setLocalRotation(rotation);
  }
  // Hooks run last and so see the fields, parent and pose in place.
  Activate(Adopt(std::move(st.built)));
  return root;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(GameObject* go, float delay) {
  if (!go || !go->live_) return;
  // Asked at time 10 with a delay of 2.5, the object is queued by the first Step whose time
  // reaches 12.5 and goes at the end of that same frame. destroyPending_ stays unset meanwhile, so
  // a plain Destroy can still come sooner.
  if (delay > 0) {
    delayedDestroy_.push_back({Ref<GameObject>(go), Time::time() + delay});
    return;
  }
  if (go->destroyPending_) return;
  go->destroyPending_ = true;
  pendingDestroy_.emplace_back(go);
}

void World::Destroy(Component* c) {
  // A transform cannot be destroyed apart from its object.
  if (!c || c == &c->gameObject().transform()) return;
  pendingComponentDestroy_.emplace_back(c);
}

// Hooks run before this returns, but the memory stays until the end of the frame.
void World::DestroyImmediate(GameObject* go) {
  if (go && go->live_) DestroyNow(go);
}

void World::DestroyImmediate(Component* c) {
  if (c && c != &c->gameObject().transform()) DestroyComponentNow(c);
}

// Routines and delayed calls end first, then OnDisable, then OnDestroy, which is called only if
// Awake was.
void World::DestroyComponentNow(Component* c) {
  GameObject& g = c->gameObject();
  if (auto* b = c->asBehaviour()) {
    StopRoutines(*b);
    CancelInvokes(*b, nullptr);
    if (b->enabledCalled_) DisableBehaviour(*b);
    LeaveFrameLists(*b);
    if (b->awoken_) b->OnDestroy();
  }
  // Looked up after the hooks, as they may have changed the list. If one of them already removed
  // this component, there is nothing left to do.
  auto it = std::find_if(g.components_.begin(), g.components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it == g.components_.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  g.components_.erase(it);
  owned->Invalidate();
  // Kept, not freed: the caller may be one of this component's own methods.
  componentGraveyard_.push_back(std::move(owned));
}

void World::DestroyNow(GameObject* go) {
  if (!go || !go->live_) return;
  // The whole subtree goes: disable what was enabled, then OnDestroy, children first.
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{go};
  // Lists parents before their children, so the reverse walk below meets children first. For A
  // with children B and C, and D under B, the list is A, C, B, D and OnDestroy goes D, B, C, A.
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    tree.push_back(g);
    for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
  }
  // The whole subtree is marked before any hook runs, so a hook that destroys one of these objects
  // again returns at once.
  for (GameObject* g : tree) g->live_ = false;
  Object::LifeChanged();
  for (GameObject* g : tree) DisableObject(*g, true);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    for (auto& c : (*it)->components_)
      if (auto* b = c->asBehaviour()) {
        CancelInvokes(*b, nullptr);
        if (b->awoken_) b->OnDestroy();
      }
  }
  // Detach the root so sibling indices shift at once.
  go->transform().Detach();
  // Waits until the hooks of the whole subtree have run. Ownership then moves from owned_ to
  // graveyard_, which keeps plain pointers held further up the call stack readable.
  for (GameObject* g : tree) {
    for (auto& c : g->components_) c->Invalidate();
    g->Invalidate();
    objects_.erase(std::remove(objects_.begin(), objects_.end(), g), objects_.end());
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
    if (it != owned_.end()) {
      graveyard_.push_back(std::move(*it));
      owned_.erase(it);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

std::vector<GameObject*> World::Roots() const {
  std::vector<GameObject*> out;
  for (GameObject* g : objects_)
    if (!g->transform().parent()) out.push_back(g);
  return out;
}

// A plain name matches at any depth, the earliest adopted object first. In a path the first name
// must be a root: "Level/Door/Handle" looks for a root "Level" and then for "Door/Handle" below
// it. If that fails, the next root of the same name is tried.
GameObject* World::Find(std::string_view nameOrPath, bool includeInactive) const {
  const size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (GameObject* g : objects_)
      if (g->name == nameOrPath && (includeInactive || g->activeInHierarchy())) return g;
    return nullptr;
  }
  const std::string_view first = nameOrPath.substr(0, slash);
  for (GameObject* g : objects_) {
    if (g->transform().parent() || g->name != first) continue;
    if (Transform* t = g->transform().Find(nameOrPath.substr(slash + 1)))
      if (includeInactive || t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

// With several matches, the object adopted earliest wins.
Component* World::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
  for (GameObject* g : objects_) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (Component* c = g->GetComponent(type)) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

void* World::RoutineRecord::operator new(size_t size) { return RoutinePool().Get(size); }
// Must stay paired with the operator new above, as both use the same pool.
void World::RoutineRecord::operator delete(void* record) { RoutinePool().Put(record); }

// Runs the routine up to its first wait before returning. A result of 0 means it was not started.
int World::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (!owner.gameObject().activeInHierarchy() || !owner.gameObject().live_) {
    Log::Warning("StartCoroutine: object '{}' is inactive; the routine does not run",
                 owner.gameObject().path());
    return 0;
  }
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextRoutine_++;
  rec->owner = Ref<Behaviour>(&owner);
  rec->root = routine.release();
  // The step below may start further routines and make routines_ grow; the record itself stays put
  // because the vector holds it by pointer.
  RoutineRecord& r = *rec;
  routines_.push_back(std::move(rec));
  const int id = r.id;
  // A routine that ends in its first step stays listed as stopped until RunRoutines sweeps it.
  if (!Advance(r)) r.stopped = true;
  return id;
}

void World::StopRoutine(Behaviour& owner, int id) {
  for (auto& r : routines_)
    if (r->id == id && r->owner.get() == &owner && !r->stopped) {
      r->stopped = true;
      // A routine that stops itself is still executing, and its frames cannot be destroyed under
      // it. It is only marked here, and Advance destroys it once the step returns.
      if (!r->running) {
        DestroyChain(r->root);
        r->root = {};
      }
    }
}

void World::StopRoutines(Behaviour& owner) {
  for (auto& r : routines_)
    if (!r->stopped && r->owner.get() == &owner) StopRoutine(owner, r->id);
}

void World::DestroyChain(Routine::Handle root) {
  // Innermost first: down the child links to the leaf, then back up the chain.
  if (!root) return;
  Routine::Handle h = root;
  while (h.promise().child) h = h.promise().child;
  for (;;) {
    // The parent is read before destroy(), which takes the promise with it.
    const Routine::Handle up = h == root ? Routine::Handle{} : h.promise().parent;
    h.destroy();
    if (!up) return;
    h = up;
  }
}

namespace {
// Each wait but None lasts at least until the next frame: a wait made in frame 7 for a time
// already reached ends in frame 8. Game time follows the time scale, real time does not.
bool Due(const Routine::promise_type& p) {
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return Time::frameCount() > p.frame;
    case WaitKind::GameTime: return Time::frameCount() > p.frame && Time::time() >= p.until;
    case WaitKind::RealTime: return Time::frameCount() > p.frame && Time::unscaledTime() >= p.until;
  }
  return true;
}
}  // namespace

// Runs the innermost routine until it has to wait. True means it is still waiting, false that it
// has finished or was stopped.
bool World::Advance(RoutineRecord& r) {
  for (;;) {
    if (r.stopped || !r.root) return false;
    Routine::Handle leaf = r.root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    if (leaf.done()) {
      if (leaf == r.root) return false;
      // A finished child is unlinked and destroyed, and its parent goes on in this same call, so
      // the end of a nested routine costs no frame.
      Routine::Handle parent = leaf.promise().parent;
      parent.promise().child = {};
      leaf.destroy();
      parent.promise().wait = WaitKind::None;
      continue;
    }
    if (!Due(leaf.promise())) return true;
    // Cleared before resuming, so the old wait is not met again unless the step sets a new one.
    leaf.promise().wait = WaitKind::None;
    r.running = true;
    leaf.resume();
    r.running = false;
    if (r.stopped) {  // stopped from inside its own step
      DestroyChain(r.root);
      r.root = {};
      return false;
    }
  }
}

void World::RunRoutines() {
  // The count is taken up front: routines started during this pass have already had their first
  // step in StartRoutine and go on next frame.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineRecord& r = *routines_[i];
    if (r.stopped) continue;
    if (!r.owner) {
      r.stopped = true;
      DestroyChain(r.root);
      r.root = {};
      continue;
    }
    if (!Advance(r)) r.stopped = true;
  }
  // Advance leaves the frame of a finished root in place, so it is destroyed here before the
  // record goes.
  for (auto& r : routines_)
    if (r->stopped && r->root) {
      DestroyChain(r->root);
      r->root = {};
    }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineRecord>& r) { return r->stopped; }),
                  routines_.end());
}

void World::AddInvoke(Behaviour& owner, const std::string& op, double at) {
  // `at` is a point in game time, not a delay. The frame is kept so that the call does not run in
  // the frame that asked for it.
  invokes_.push_back({Ref<Behaviour>(&owner), op, at, Time::frameCount()});
}

// A null op cancels all of the owner's calls. Records are only blanked here, and RunInvokes erases
// them.
void World::CancelInvokes(Behaviour& owner, const std::string* op) {
  for (auto& i : invokes_)
    if (i.owner.get() == &owner && (!op || i.op == *op)) i.owner.reset();
}

bool World::HasInvoke(const Behaviour& owner, const std::string& op) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const InvokeRecord& i) { return i.owner.get() == &owner && i.op == op; });
}

// Due calls are copied out and erased before the first one runs, because a call may add or cancel
// others. During its own call, HasInvoke therefore no longer counts it, and it may be added again.
void World::RunInvokes() {
  std::vector<InvokeRecord> due;
  for (auto& i : invokes_)
    if (i.owner && Time::frameCount() > i.frame && Time::time() >= i.at) {
      due.push_back(i);
      i.owner.reset();
    }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeRecord& i) { return !i.owner; }),
      invokes_.end());
  for (auto& i : due) {
    Behaviour* b = i.owner.get();
    if (!b) continue;
    // A name the type does not know is dropped without a message.
    if (const OpInfo* op = b->type().FindOp(i.op)) CallOp(*b, *op, {});
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunStarts() {
  // A Start may enable new behaviours, which land in pendingStart_; the loop goes on until none
  // are left, so they start in this same frame.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) {
      const int oa = a ? a->type().executionOrder : 0, ob = b ? b->type().executionOrder : 0;
      return oa < ob;
    });
    for (auto& r : batch) {
      Behaviour* b = r.get();
      // An entry may be gone, disabled, or listed twice after being disabled and enabled again. A
      // disabled one is simply dropped, since enabling it later queues it anew.
      if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
      b->started_ = true;
      // Joined before Start, so the first Update follows in the same Step. Fixed steps are already
      // over by then, so the first FixedUpdate comes in a later Step.
      if (b->enabledCalled_) JoinFrameLists(*b);
      b->Start();
    }
  }
}

void World::Step(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  TimeState& t = WorldResource<TimeState>::Get();
  ++t.frame;
  t.unscaledDelta = static_cast<float>(realDelta);
  t.unscaledTime += realDelta;
  // The limit applies to game time only. A real delta of 0.5 with a maxDelta of 0.1 and a time
  // scale of 2 gives 0.2 of game time, while unscaledTime moves on by the full 0.5.
  const float clamped = std::min(static_cast<float>(realDelta), t.maxDelta);
  const float scaled = clamped * t.timeScale;

  Input::Sample(WorldResource<InputState>::Get());
  MainThread::RunPending();
  ForEachSystem(Phase::BeginFrame, [](System& s) { s.BeginFrame(); });

  // Fixed steps; game time advances step by step so FixedUpdate sees the step's time.
  const double frameStart = t.time;
  // What does not fill a step is carried over: with steps of 0.02, a frame of 0.05 runs two and
  // leaves 0.01 for the next frame.
  fixedAccumulator_ += scaled;
  t.delta = t.fixedDelta;
  t.inFixed = true;
  double fixedTime = frameStart;
  // The small tolerance keeps rounding from putting off a step that is due. It can leave the
  // accumulator just below zero, which is put right after the loop.
  while (fixedAccumulator_ >= t.fixedDelta - 1e-6) {
    fixedAccumulator_ -= t.fixedDelta;
    fixedTime += t.fixedDelta;
    // Carried-over time could take a step past the frame's end: with 0.015 carried and a frame of
    // 0.01, the step would end at 0.02, so its time is held at 0.01.
    t.time = std::min(fixedTime, frameStart + scaled);
    fixedUpdates_.ForEach([](Behaviour& b) { b.FixedUpdate(); });
    ForEachSystem(Phase::FixedStep, [&](System& s) { s.FixedStep(t.fixedDelta); });
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  t.inFixed = false;
  t.time = frameStart + scaled;
  t.delta = scaled;

  // Before the updates, so a behaviour has had Start by its first Update.
  RunStarts();
  ForEachSystem(Phase::PreUpdate, [](System& s) { s.PreUpdate(); });
  updates_.ForEach([](Behaviour& b) { b.Update(); });
  RunRoutines();
  RunInvokes();
  // Runs ahead of EndOfFrame, so an object whose time has come is gone by the end of this frame.
  // Entries whose object went earlier are erased along with these.
  for (auto& d : delayedDestroy_)
    if (d.go && t.time >= d.at) {
      Destroy(d.go.get());
      d.go.reset();
    }
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                       [](const DelayedDestroy& d) { return !d.go; }),
                        delayedDestroy_.end());
  ForEachSystem(Phase::PostUpdate, [](System& s) { s.PostUpdate(); });
  lateUpdates_.ForEach([](Behaviour& b) { b.LateUpdate(); });
  ForEachSystem(Phase::PostLateUpdate, [](System& s) { s.PostLateUpdate(); });
  EndOfFrame();
}

// Each queue is moved out before it is walked, because an OnDestroy may queue more. A component
// queued during this walk waits for the next frame, while an object queued by a component's
// OnDestroy still goes now, as that queue is taken second.
void World::EndOfFrame() {
  auto comps = std::move(pendingComponentDestroy_);
  pendingComponentDestroy_.clear();
  for (auto& c : comps)
    if (c) DestroyComponentNow(c.get());
  auto gos = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  for (auto& g : gos)
    if (g) DestroyNow(g.get());
  // The hooks of this frame's destruction are done, so the memory can go. Systems get EndFrame
  // after that.
  graveyard_.clear();
  componentGraveyard_.clear();
  ForEachSystem(Phase::EndFrame, [](System& s) { s.EndFrame(); });
}

}  // namespace sd
