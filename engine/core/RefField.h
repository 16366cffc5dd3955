/*
 * Turns reference fields into text and back. Read does not look the target up itself: it empties
 * the field and queues a fix-up with the text and the field's address, and apply fills the field
 * once it is handed the object found. Write goes the other way, from the target's owning object
 * through ctx.refOf.
 */
#pragma once
// How reference fields read, write and resolve. Included by GameObject.h.
#include "engine/core/GameObject.h"

namespace sd {

namespace detail {
template <class T>
GameObject* OwnerObject(T* target) {
  if constexpr (std::is_same_v<T, GameObject>)
    return target;
  else
    return target ? &target->gameObject() : nullptr;
}
}  // namespace detail

template <class T>
std::string FieldTraits<Ref<T>>::Name() {
  if constexpr (std::is_same_v<T, GameObject>)
    return "object reference";
  else if constexpr (detail::RegisteredType<T>)
    return "reference to " + TypeOf<T>().name;
  else
    return "component reference";
}

template <class T>
void FieldTraits<Ref<T>>::Read(const json& v, Ref<T>& out, LoadContext& ctx) {
  ctx.Forget(&out, &out + 1);  // a second read (an override) replaces the first
  out.reset();
  if (v.is_null()) return;
  // Only null means "no reference"; an empty text is an error. The field stays empty in both
  // cases.
  if (!v.is_string() || v.get<std::string>().empty()) {
    ctx.Error("expected a reference (an object path or \"#id\") or null, found " + JsonTypeName(v));
    return;
  }
  LoadContext::Fixup f;
  f.ref = v.get<std::string>();
  f.where = ctx.Where();
  if constexpr (detail::RegisteredType<T>)
    f.expected = "'" + TypeOf<T>().name + "'";
  else
    f.expected = "component of the field's type";
  f.scope = ctx.scope;
  f.slot = &out;
  Ref<T>* target = &out;
  // Keeps the field's address, so the field must stay in place until this runs, or its fix-up must
  // be dropped with Forget.
  f.apply = [target](GameObject* go) {
    if constexpr (std::is_same_v<T, GameObject>) {
      *target = Ref<T>(go);
    } else if constexpr (std::is_same_v<T, Transform>) {
      *target = Ref<T>(&go->transform());
    } else {
      // An object without such a component makes apply return false and leaves the field empty.
      T* c = go->GetComponent<T>();
      if (!c) return false;
      *target = Ref<T>(c);
    }
    return true;
  };
  ctx.fixups.push_back(std::move(f));
}

template <class T>
GameObject* FieldTraits<Ref<T>>::Target(const Ref<T>& v) {
  return detail::OwnerObject(v.get());
}

template <class T>
json FieldTraits<Ref<T>>::Write(const Ref<T>& v, WriteContext& ctx) {
  GameObject* go = detail::OwnerObject(v.get());
  if (!go || !ctx.refOf) return nullptr;
  std::string r = ctx.refOf(go);
  return r.empty() ? json(nullptr) : json(r);
}

}  // namespace sd
