#pragma once
// Components and behaviours: what hangs on a game object.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace sd {

class GameObject;
class Transform;
class Behaviour;
class Collider;
struct Collision;

class Component : public Object {
  SD_DETAIL_TYPE_HOOKS(Component)

 public:
  static const TypeInfo& StaticType();
  static void Register(TypeBuilder<Component>&) {}
  // The registry entry of this component's own class.
  const TypeInfo& type() const { return dynamicType(); }

  GameObject& gameObject() const { return *go_; }
  Transform& transform() const { return *transform_; }
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;

  // This component as a behaviour, or null; cheaper than a dynamic_cast on the per-frame path.
  Behaviour* asBehaviour() const { return behaviour_; }

 protected:
  Behaviour* behaviour_ = nullptr;

 private:
  virtual const TypeInfo& dynamicType() const = 0;  // SD_COMPONENT defines it
  GameObject* go_ = nullptr;
  Transform* transform_ = nullptr;  // its object's, kept at hand: asked for all the time
  std::uint64_t order_ = 0;         // rises with every component added anywhere: the order on its object
  friend class GameObject;
  friend class World;
};

// A component with an enabled flag and the per-frame and lifecycle hooks.
class Behaviour : public Component {
  SD_DETAIL_TYPE_HOOKS(Behaviour)

 public:
  Behaviour() { behaviour_ = this; }
  static const TypeInfo& StaticType();
  static void Register(TypeBuilder<Behaviour>& t);

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Lifecycle hooks, in the order the world calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics callbacks (the physics module calls them).
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Routines run until they end, are stopped, or the object is deactivated or destroyed.
  // Starting one runs it at once up to its first wait. Returns an id for StopCoroutine.
  int StartCoroutine(Routine routine);
  void StopCoroutine(int id);
  void StopAllCoroutines();

  // Calls the registered operation `op` of this component after `delay` seconds of game time.
  void Invoke(const std::string& op, float delay);
  void CancelInvoke();
  void CancelInvoke(const std::string& op);
  bool IsInvoking(const std::string& op) const;

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 private:
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and no OnDisable since
  bool inFrameLists_ = false;   // started and enabled: in the world's lists of per-frame hooks
  friend class World;
  friend class GameObject;
};

}  // namespace sd
