/*
 * Connects a behaviour to the world: flag changes, routines and delayed calls are checked here and
 * handed to World::Get() together with the behaviour that owns them. Name and tag are read from
 * the owning object, so a component must be on one before they are asked for.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace sd {

SD_REGISTER_ABSTRACT_BASE(Component, void)
SD_REGISTER_ABSTRACT_BASE(Behaviour, Component)

void Behaviour::Register(TypeBuilder<Behaviour>& t) {
  // Goes through the setter, so a write to the property also reaches the world.
  t.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
}

const std::string& Component::name() const { return go_->name; }
const std::string& Component::tag() const { return go_->tag; }
bool Component::CompareTag(std::string_view t) const { return go_->tag == t; }

void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // On an object that is not live only the flag is stored. The former state is !on, since equal
  // values returned above.
  if (gameObject().live()) World::Get().OnEnabledChanged(*this, !on);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

int Behaviour::StartCoroutine(Routine routine) {
  return World::Get().StartRoutine(*this, std::move(routine));
}
void Behaviour::StopCoroutine(int id) { World::Get().StopRoutine(*this, id); }
void Behaviour::StopAllCoroutines() { World::Get().StopRoutines(*this); }

void Behaviour::Invoke(const std::string& op, float delay) {
  const OpInfo* info = type().FindOp(op);
  if (!info) {
    Log::Error("Invoke: '{}' has no operation '{}' (object '{}')", type().name, op, gameObject().path());
    return;
  }
  // Checked at the call, so that a mismatch is reported here and not once the delay has run out.
  if (!ArgFits(*info, OpArg{})) {  // a delayed call passes no argument
    Log::Error("Invoke: operation '{}' of '{}' on object '{}' takes {}, given {}", op, type().name,
               gameObject().path(), ArgKindName(info->arg), ArgKindName(ArgKind::None));
    return;
  }
  // Called at game time 2 with a delay of 0.5, the operation is due at 2.5.
  World::Get().AddInvoke(*this, op, Time::time() + delay);
}
// Null stands for all operations; the overload below passes one name.
void Behaviour::CancelInvoke() { World::Get().CancelInvokes(*this, nullptr); }
void Behaviour::CancelInvoke(const std::string& op) { World::Get().CancelInvokes(*this, &op); }
bool Behaviour::IsInvoking(const std::string& op) const { return World::Get().HasInvoke(*this, op); }

}  // namespace sd
