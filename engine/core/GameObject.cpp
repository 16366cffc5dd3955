/*
 * Builds game objects, keeps their active state in step with their parents, and finds components
 * and objects. A change of the active state first updates the cached flags down the tree and then,
 * for a live object, tells the world. Components added to a live, active object are woken at once;
 * on other objects they are only stored.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace sd {

namespace {
std::uint64_t componentOrder = 0;  // never reset: orders only compare
}

// The transform is wired up by hand because AddComponent refuses that type and needs transform_ to
// be set already.
GameObject::GameObject(std::string n) : name(std::move(n)) {
  auto t = std::make_unique<Transform>();
  t->go_ = this;
  t->transform_ = t.get();
  t->order_ = ++componentOrder;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

// All components are invalidated before the first is freed, as components_ is destroyed only after
// this body.
GameObject::~GameObject() {
  for (auto& c : components_) c->Invalidate();
  Invalidate();
}

void GameObject::RefreshActive() {
  const GameObject* up = parentObject();
  const bool now = activeSelf_ && (!up || up->activeInHierarchy_);
  // An unchanged result ends the walk: the objects below depend on this one only through this
  // flag. A child switched off itself stays inactive when its parent is turned on, and its own
  // children are not visited.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  LifeChanged();
  for (Transform* c : transform_->children()) c->gameObject().RefreshActive();
}

GameObject* GameObject::parentObject() const {
  Transform* p = transform_->parent();
  return p ? &p->gameObject() : nullptr;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  // Read before RefreshActive overwrites it; the world is given the old state and can read the new
  // one from the object.
  const bool was = activeInHierarchy();
  activeSelf_ = on;
  RefreshActive();
  if (live_) World::Get().OnActiveChanged(*this, was);
}

void GameObject::HierarchyChanged(bool wasActive) {
  RefreshActive();
  if (live_) World::Get().OnActiveChanged(*this, wasActive);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  // A type without a create function cannot be instantiated, and a second transform would break
  // the one-per-object rule.
  if (!type.create || &type == &TypeOf<Transform>()) {
    Log::Error("AddComponent: '{}' cannot be added to '{}'", type.name, name);
    return nullptr;
  }
  std::unique_ptr<Component> c = type.create();
  c->go_ = this;
  c->transform_ = transform_;
  c->order_ = ++componentOrder;
  Component* raw = c.get();
  // Stored before Awake runs, so that Awake already finds the component on its object.
  components_.push_back(std::move(c));
  if (live_) {
    if (auto* b = raw->asBehaviour(); b && activeInHierarchy()) {
      b->awoken_ = true;
      b->Awake();
      // Awake may have destroyed or disabled the behaviour, or toggled it so that OnEnable was
      // already delivered; each case is ruled out first.
      if (b->alive() && b->enabled_ && !b->enabledCalled_) World::Get().OnEnabledChanged(*b, false);
    }
  }
  return raw;
}

// The first match in order of adding wins, and a base type also matches classes derived from it.
Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->type().IsA(type)) return c.get();
  return nullptr;
}

int GameObject::SendMessage(std::string_view op, const OpArg& arg) {
  int calls = 0;
  // Index loop: a called operation may add or remove components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    const OpInfo* info = c->type().FindOp(op);
    if (!info) continue;
    // The operation may destroy this object, so the handle is tested before components_ is touched
    // again.
    Ref<GameObject> self(this);
    if (CallOp(*c, *info, arg))
      ++calls;
    else
      Log::Error("SendMessage: operation '{}' of '{}' on object '{}' takes {}, given {}", op, c->type().name,
                 path(), ArgKindName(info->arg), ArgKindName(KindOf(arg)));
    if (!self) break;
  }
  return calls;
}

// Names are put in front while walking up; an object without a parent gives just its name.
std::string GameObject::path() const {
  std::string p = name;
  for (const GameObject* g = parentObject(); g; g = g->parentObject()) p = g->name + "/" + p;
  return p;
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return World::Get().Find(nameOrPath); }

// With several matches, the active object the world took first is returned.
GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* g : World::Get().Objects())
    if (g->tag == t && g->activeInHierarchy()) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (GameObject* g : World::Get().Objects())
    if (g->tag == t && g->activeInHierarchy()) out.push_back(g);
  return out;
}

}  // namespace sd
