#pragma once
// A named object in the world: a transform, components, a tag, a layer and an active flag.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace sd {

class GameObject final : public Object {
 public:
  // Objects are made through World (CreateObject, Instantiate, scene loading).
  explicit GameObject(std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by SetActive and by new parents, not worked out on each call.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Rises with every object the world takes: World::Objects() lists objects in this order.
  std::uint64_t worldOrder() const { return worldOrder_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // Components, the transform first, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  T* GetComponent() const {
    const Match<T> is;
    for (auto& c : components_)
      if (T* t = is(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    const Match<T> is;
    for (auto& c : components_)
      if (T* t = is(c.get())) out.push_back(t);
    return out;
  }
  // Depth first from this object; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parentObject())
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  GameObject* parentObject() const;

  // Calls the named operation on every component of this object that has it. Returns how many
  // were called.
  int SendMessage(std::string_view op, const OpArg& arg = {});

  // Path of names from the scene root, e.g. "partcipants/Player".
  std::string path() const;

  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  bool destroyPending() const { return destroyPending_; }
  // Registered with the world (false while being built and once destroyed).
  bool live() const { return live_; }

  // Finders over the live world (active objects only, like the world's own rules).
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  // Tells whether a component is a T. A registered component class is told by its registry
  // entry's chain of bases, several times cheaper than a dynamic_cast (lookups run every frame);
  // any other class, such as an interface some components implement, by the cast.
  template <class T>
  struct Match {
    const TypeInfo* type = nullptr;
    Match() {
      if constexpr (detail::RegisteredType<T>) type = &TypeOf<T>();
    }
    T* operator()(Component* c) const {
      if constexpr (detail::RegisteredType<T>) {
        for (const TypeInfo* t = &c->type(); t; t = t->base)
          if (t == type) return static_cast<T*>(c);
        return nullptr;
      } else {
        return dynamic_cast<T*>(c);
      }
    }
  };

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    const Match<T> is;
    for (auto& c : components_)
      if (T* t = is(c.get())) out.push_back(t);
    for (Transform* c : transform_->children()) c->gameObject().CollectInChildren<T>(out, includeInactive);
  }

  void HierarchyChanged(bool wasActive);
  // Brings activeInHierarchy up to date here and, where it changed, below.
  void RefreshActive();

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyPending_ = false;
  bool live_ = false;             // registered with the world and receiving lifecycle calls
  std::uint64_t worldOrder_ = 0;  // rises with every object the world takes: the frame's order
  friend class World;
  friend class Transform;
};

template <class T>
T* Component::GetComponent() const {
  return go_->GetComponent<T>();
}

}  // namespace sd
#include "engine/core/RefField.h"
