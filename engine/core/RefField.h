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
  else if constexpr (requires { T::StaticType(); })
    return "reference to " + T::StaticType().name;
  else
    return "component reference";
}

template <class T>
void FieldTraits<Ref<T>>::Read(const json& v, Ref<T>& out, LoadContext& ctx) {
  out.reset();
  if (v.is_null()) return;
  if (!v.is_string() || v.get<std::string>().empty()) {
    ctx.Error("expected a reference (an object path or \"#id\") or null, found " + JsonTypeName(v));
    return;
  }
  LoadContext::Fixup f;
  f.ref = v.get<std::string>();
  f.where = ctx.Where();
  if constexpr (requires { T::StaticType(); })
    f.expected = "'" + T::StaticType().name + "'";
  else
    f.expected = "component of the field's type";
  f.scope = ctx.scope;
  Ref<T>* target = &out;
  f.apply = [target](GameObject* go) {
    if constexpr (std::is_same_v<T, GameObject>) {
      *target = Ref<T>(go);
    } else if constexpr (std::is_same_v<T, Transform>) {
      *target = Ref<T>(&go->transform());
    } else {
      T* c = go->GetComponent<T>();
      if (!c) return false;
      *target = Ref<T>(c);
    }
    return true;
  };
  ctx.fixups.push_back(std::move(f));
}

template <class T>
json FieldTraits<Ref<T>>::Write(const Ref<T>& v, WriteContext& ctx) {
  GameObject* go = detail::OwnerObject(v.get());
  if (!go || !ctx.refOf) return nullptr;
  std::string r = ctx.refOf(go);
  return r.empty() ? json(nullptr) : json(r);
}

}  // namespace sd
