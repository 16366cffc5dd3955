/*
 * Checks, runs and stores the calls that a scene file binds to widget events. Reading fills the
 * list first and queues a check for each well-formed binding, because targets are resolved only
 * later in the load; the check then asks Problem for a message. At run time Invoke looks the
 * component and operation up again by name and picks between the fixed argument and the event's
 * value. Writing and copying handle the target through the field traits of object references.
 */
#include "engine/ui/UIEvent.h"

#include <set>

namespace sd {

namespace {
// Hands the type back separately, so the caller can tell an unknown component type from an unknown
// operation.
const OpInfo* FindOp(const std::string& component, const std::string& op, const TypeInfo** typeOut) {
  const TypeInfo* type = Registry::Get().Find(component);
  if (typeOut) *typeOut = type;
  return type ? type->FindOp(op) : nullptr;
}
}  // namespace

// Reports the first problem found, from the type down to the argument. With no target the
// component test is skipped and the rest still apply.
std::string PersistentCall::Problem(ArgKind eventKind) const {
  const TypeInfo* type = nullptr;
  const OpInfo* info = FindOp(component, op, &type);
  if (!type) return "unknown component type '" + component + "'";
  GameObject* go = target.get();
  if (go && !go->GetComponent(*type)) return "object '" + go->path() + "' has no '" + component + "'";
  if (!info) return "'" + component + "' has no operation '" + op + "'";
  // A fixed argument is converted as a trial, with the result thrown away.
  if (!argument.is_null()) {
    LoadContext scratch;
    if (!ArgFromJson(argument, info->arg, scratch))
      return "operation '" + op + "' takes " +
             (info->arg == ArgKind::None ? std::string("no argument")
                                         : std::string("a ") + ArgKindName(info->arg)) +
             ", found " + JsonTypeName(argument);
  } else if (info->arg != ArgKind::None && info->arg != eventKind &&
             !(info->arg == ArgKind::Float && eventKind == ArgKind::Int)) {
    // Without a fixed argument the event's kind must match the operation's, except that an Int
    // event may feed a Float operation.
    return "operation '" + op + "' takes a " + ArgKindName(info->arg) + ": give it an \"arg\"";
  }
  return {};
}

bool PersistentCall::Invoke(const OpArg& eventValue) const {
  GameObject* go = target.get();
  const TypeInfo* type = nullptr;
  const OpInfo* info = FindOp(component, op, &type);
  Component* c = go && type ? go->GetComponent(*type) : nullptr;
  if (!c || !info) {
    Log::Warning("event binding {}.{} on '{}' cannot be called", component, op, go ? go->path() : "<none>");
    return false;
  }
  Log::Debug("event: {}.{} on '{}'", component, op, go->path());
  // A fixed argument takes the place of the event's value; a null one means that none was given.
  OpArg arg = eventValue;
  if (!argument.is_null()) {
    LoadContext scratch;
    auto a = ArgFromJson(argument, info->arg, scratch);
    if (!a) return false;
    arg = *a;
  }
  // An operation without a parameter gets an empty argument, so a slider's event can drive it
  // although the event carries a number.
  if (!CallOp(*c, *info, info->arg == ArgKind::None ? OpArg{} : arg)) {
    Log::Warning("event binding {}.{} on '{}': the argument does not fit", component, op, go->path());
    return false;
  }
  return true;
}

namespace detail {

void ReadPersistentCalls(const json& v, std::vector<PersistentCall>& out, ArgKind eventKind,
                         LoadContext& ctx) {
  // Must come before clear(), while the old elements whose addresses are passed still exist.
  ctx.Forget(out.data(), out.data() + out.size());  // a second read (an override) replaces the first
  out.clear();
  if (v.is_null()) return;
  if (!v.is_array()) {
    ctx.Error("expected a list of bindings {\"target\", \"component\", \"op\", \"arg\"}, found " +
              JsonTypeName(v));
    return;
  }
  static const std::set<std::string> known = {"target", "component", "op", "arg"};
  out.resize(v.size());  // sized first: reference fix-ups and checks keep pointers to the elements
  for (size_t i = 0; i < v.size(); ++i) {
    ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
    const json& e = v[i];
    PersistentCall& call = out[i];
    bool ok = e.is_object();
    if (!ok) ctx.Error("expected a binding {\"target\", \"component\", \"op\"}, found " + JsonTypeName(e));
    // A missing key ends the work on this entry, but its default-made call stays in the list so
    // that later elements keep their index.
    for (const char* key : {"component", "op"}) {
      if (!ok) break;
      if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty()) {
        ctx.Error(std::string("a binding needs \"") + key + "\" (a non-empty text)");
        ok = false;
      }
    }
    if (ok) {
      for (auto it = e.begin(); it != e.end(); ++it)
        if (!known.count(it.key())) ctx.Error("unknown key \"" + it.key() + "\" in a binding");
      call.component = e["component"].get<std::string>();
      call.op = e["op"].get<std::string>();
      if (e.contains("arg")) call.argument = e["arg"];
      ctx.fieldPath.push_back("target");
      FieldTraits<Ref<GameObject>>::Read(e.contains("target") ? e["target"] : json(nullptr), call.target,
                                         ctx);
      ctx.fieldPath.pop_back();
      const bool hasTarget = e.contains("target") && !e["target"].is_null();
      if (!hasTarget) ctx.Error("a binding needs a \"target\" object");
      // The location is taken as text now, because fieldPath has moved on by the time the check
      // runs.
      const std::string where = ctx.Where();
      const PersistentCall* p = &call;
      ctx.checks.emplace_back(
          [p, where, eventKind, hasTarget](LoadContext& c) {
            if (hasTarget && !p->target) return;  // the unresolved reference is reported already
            std::string problem = p->Problem(eventKind);
            if (!problem.empty()) c.errors.push_back(where + ": " + problem);
          },
          p);
    }
    ctx.fieldPath.pop_back();
  }
}

json WritePersistentCalls(const std::vector<PersistentCall>& calls, WriteContext& ctx) {
  json a = json::array();
  for (const PersistentCall& c : calls) {
    json e = {{"target", FieldTraits<Ref<GameObject>>::Write(c.target, ctx)},
              {"component", c.component},
              {"op", c.op}};
    // Left out when null; reading a missing "arg" gives null again.
    if (!c.argument.is_null()) e["arg"] = c.argument;
    a.push_back(std::move(e));
  }
  return a;
}

void CopyPersistentCalls(const std::vector<PersistentCall>& s, std::vector<PersistentCall>& d,
                         const CloneMap& m) {
  // Everything is copied first, then each target is set again through the clone map, which needs d
  // to have its full size already.
  d = s;
  for (size_t i = 0; i < s.size(); ++i) FieldTraits<Ref<GameObject>>::Copy(s[i].target, d[i].target, m);
}

}  // namespace detail

}  // namespace sd
