/*
 * Builds a controller from JSON, gathering the problems of all its parts so that one load reports
 * them together; a single problem rejects the whole result. FromJson reads parameters, then
 * states, then transitions, because the later parts look up names in the earlier ones and store
 * them as indexes. The Read functions report a bad value and carry on with a substitute, which is
 * harmless since the controller is then never handed out. LoadFile turns a name into a file, and a
 * loader registered with Assets calls it and logs failures.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace sd {

namespace {

using nlohmann::json;

// Collects every problem of one file, each prefixed with the file and the part it is in.
class Problems {
 public:
  explicit Problems(std::string file) : file_(std::move(file)) {}
  void Add(const std::string& where, const std::string& what) {
    lines_.push_back(where.empty() ? fmt::format("{}: {}", file_, what)
                                   : fmt::format("{}: {}: {}", file_, where, what));
  }
  bool empty() const { return lines_.empty(); }
  const std::string& file() const { return file_; }
  std::string Text() const {
    std::string out;
    for (const std::string& l : lines_) out += (out.empty() ? "" : "\n") + l;
    return out;
  }

 private:
  std::string file_;
  std::vector<std::string> lines_;
};

// `obj` must already be known to be a JSON object, since the iterator has keys only then; the
// callers check this first.
void CheckKeys(const json& obj, std::initializer_list<const char*> allowed, const std::string& where,
               Problems& p) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }) ==
        allowed.end())
      p.Add(where, fmt::format("unknown key \"{}\"", it.key()));
  }
}

// A missing key is fine and gives the fallback. A wrong value is reported and gives an empty
// result, which the callers replace with a default so that reading can go on.
std::optional<float> ReadNumber(const json& obj, const char* key, float fallback, const std::string& where,
                                Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) {
    p.Add(where, fmt::format("\"{}\" must be a number, found {}", key, JsonTypeName(*it)));
    return std::nullopt;
  }
  // Checked before the cast, because converting a double outside the float range is undefined
  // behaviour.
  if (!sd::detail::FitsFloat(it->get<double>())) {
    p.Add(where, fmt::format("\"{}\" is beyond the range of a float", key));
    return std::nullopt;
  }
  return static_cast<float>(it->get<double>());
}

bool ReadBool(const json& obj, const char* key, bool fallback, const std::string& where, Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) {
    p.Add(where, fmt::format("\"{}\" must be true or false, found {}", key, JsonTypeName(*it)));
    return fallback;
  }
  return it->get<bool>();
}

// Unlike numbers and booleans, a text has no fallback: a missing one is a problem. The empty
// result tells callers that it may already be reported, so they add no "unknown name" message for
// it.
std::string ReadText(const json& obj, const char* key, const std::string& where, Problems& p) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) {
    p.Add(where, fmt::format("\"{}\" must be a text", key));
    return {};
  }
  return it->get<std::string>();
}

// The position in `parameters` becomes the index that conditions and the animator use. The JSON
// library keeps object keys sorted, so {"run": false, "jump": false} gives jump index 0 and run
// index 1.
void ReadParameters(const json& data, AnimatorController& c, Problems& p) {
  auto it = data.find("parameters");
  if (it == data.end()) return;
  if (!it->is_object()) {
    p.Add("parameters", "must be an object of name: default value");
    return;
  }
  for (auto e = it->begin(); e != it->end(); ++e) {
    if (!e->is_boolean()) {
      p.Add(fmt::format("parameter \"{}\"", e.key()), "default must be true or false");
      continue;
    }
    c.parameters.push_back({e.key(), e->get<bool>()});
  }
}

// A state with problems is still added, so that transitions naming it do not raise further
// "unknown state" messages.
void ReadState(const json& s, size_t index, AnimatorController& c, Problems& p) {
  std::string where = fmt::format("state {}", index);
  if (!s.is_object()) {
    p.Add(where, "must be an object");
    return;
  }
  AnimatorState st;
  st.name = ReadText(s, "name", where, p);
  // From here on messages name the state, which is easier to find in the file than its number.
  if (!st.name.empty()) where = fmt::format("state \"{}\"", st.name);
  CheckKeys(s, {"name", "length", "loop", "speed", "events"}, where, p);
  // Must come before the state is added at the end, or it would find itself.
  if (c.FindState(st.name) >= 0) p.Add(where, "a state of this name already exists");
  st.length = ReadNumber(s, "length", 1, where, p).value_or(1);
  // The animator divides by the length, so zero must not get through.
  if (!(st.length > 0)) p.Add(where, "\"length\" must be more than 0 seconds");
  st.loop = ReadBool(s, "loop", false, where, p);
  st.speed = ReadNumber(s, "speed", 1, where, p).value_or(1);
  if (st.speed < 0) p.Add(where, "\"speed\" must not be negative");
  if (auto ev = s.find("events"); ev != s.end()) {
    if (!ev->is_array()) p.Add(where, "\"events\" must be an array");
    for (size_t i = 0; ev->is_array() && i < ev->size(); ++i) {
      const json& e = (*ev)[i];
      const std::string ew = fmt::format("{}, event {}", where, i);
      if (!e.is_object()) {
        p.Add(ew, "must be an object with \"time\" and \"op\"");
        continue;
      }
      CheckKeys(e, {"time", "op"}, ew, p);
      AnimationEvent a;
      a.time = ReadNumber(e, "time", 0, ew, p).value_or(0);
      a.op = ReadText(e, "op", ew, p);
      // Both ends are allowed: in a clip of 0.9 seconds an event at 0.9 passes and fires as the
      // clip ends.
      if (a.time < 0 || a.time > st.length)
        p.Add(ew, fmt::format("time {} is outside the clip (0 to {})", a.time, st.length));
      // The receivers are game behaviours that may be linked in later; a name no type knows is
      // most likely a typo, so say so without failing.
      if (!a.op.empty() && !Registry::Get().AnyTypeHasOp(a.op))
        Log::Warning("{}: {}: no component type has an operation \"{}\" (yet)", p.file(), ew, a.op);
      st.events.push_back(std::move(a));
    }
    // The animator fires events in list order and does not sort them. Stable, so events at the
    // same time keep their order in the file.
    std::stable_sort(st.events.begin(), st.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  c.states.push_back(std::move(st));
}

// Needs the parameters and states to be read already, as names are resolved here and only indexes
// are kept.
void ReadTransition(const json& t, size_t index, AnimatorController& c, Problems& p) {
  std::string where = fmt::format("transition {}", index);
  if (!t.is_object()) {
    p.Add(where, "must be an object");
    return;
  }
  const std::string from = ReadText(t, "from", where, p);
  const std::string to = ReadText(t, "to", where, p);
  where = fmt::format("transition {} ({} -> {})", index, from, to);
  CheckKeys(t, {"from", "to", "conditions", "exitTime", "blend"}, where, p);
  AnimatorTransition tr;
  // "Any" is special only as a source; as a target it is looked up like any other state name.
  tr.from = from == "Any" ? AnimatorController::kAnyState : c.FindState(from);
  tr.to = c.FindState(to);
  // Compares with -1 and not with "below 0", because kAnyState is -2 and valid.
  if (tr.from == -1 && !from.empty()) p.Add(where, fmt::format("unknown state \"{}\"", from));
  if (tr.to == -1 && !to.empty()) p.Add(where, fmt::format("unknown state \"{}\"", to));
  tr.exitTime = ReadBool(t, "exitTime", false, where, p);
  tr.blend = ReadNumber(t, "blend", 0, where, p).value_or(0);
  if (tr.blend < 0) p.Add(where, "\"blend\" must not be negative");
  if (auto conds = t.find("conditions"); conds != t.end()) {
    if (!conds->is_array()) p.Add(where, "\"conditions\" must be an array");
    for (size_t i = 0; conds->is_array() && i < conds->size(); ++i) {
      const json& cj = (*conds)[i];
      if (!cj.is_object()) {
        p.Add(where, fmt::format("condition {} must be an object with \"param\" and \"value\"", i));
        continue;
      }
      CheckKeys(cj, {"param", "value"}, fmt::format("{}, condition {}", where, i), p);
      const std::string param = ReadText(cj, "param", where, p);
      AnimatorCondition cond;
      cond.param = c.FindParameter(param);
      // Without "value" the condition asks for true, so {"param": "jump"} is enough to wait for
      // jump.
      cond.value = ReadBool(cj, "value", true, where, p);
      if (cond.param < 0 && !param.empty()) p.Add(where, fmt::format("unknown parameter \"{}\"", param));
      // Added even when the parameter is unknown, so the check below does not also complain of
      // missing conditions. The index -1 never reaches an animator, as the load fails.
      tr.conditions.push_back(cond);
    }
  }
  if (!tr.exitTime && tr.conditions.empty())
    p.Add(where, "an immediate transition needs at least one condition (else it is taken every frame)");
  c.transitions.push_back(std::move(tr));
}

}  // namespace

// Also used while loading, when it sees just the states read so far. Returns -1 when there is
// none.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// `error` is written only on failure; on success it keeps what the caller had in it.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& data, const std::string& file,
                                                                 std::string& error) {
  Problems p(file);
  if (!data.is_object()) {
    error = file + ": an animator controller must be a JSON object";
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  CheckKeys(data, {"parameters", "defaultState", "states", "transitions"}, "", p);
  ReadParameters(data, *c, p);
  auto states = data.find("states");
  // An empty list is refused because defaultState is 0 unless given, and index 0 has to exist.
  if (states == data.end() || !states->is_array() || states->empty()) {
    p.Add("", "\"states\" must be a non-empty array");
  } else {
    for (size_t i = 0; i < states->size(); ++i) ReadState((*states)[i], i, *c, p);
  }
  if (auto def = data.find("defaultState"); def != data.end()) {
    // A value that is not a text becomes an empty name and is reported as an unknown state, unless
    // a state has that name.
    const std::string name = def->is_string() ? def->get<std::string>() : std::string();
    c->defaultState = c->FindState(name);
    if (c->defaultState < 0) p.Add("defaultState", fmt::format("unknown state \"{}\"", name));
  }
  if (auto trs = data.find("transitions"); trs != data.end()) {
    if (!trs->is_array()) p.Add("", "\"transitions\" must be an array");
    for (size_t i = 0; trs->is_array() && i < trs->size(); ++i) ReadTransition((*trs)[i], i, *c, p);
  }
  // The earliest point at which the problems count: everything above has had its chance to report.
  if (!p.empty()) {
    error = p.Text();
    return nullptr;
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& name,
                                                                 std::string& error) {
  // "runner" becomes "anim/runner.json", while "test/runner.json" is used as it stands. The bare
  // name ".json" is not taken as a path, since something must precede the ending.
  const bool isPath = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
  const std::string file = isPath ? name : "anim/" + name + ".json";
  auto data = Assets::ReadContentJson(file, error);
  if (!data) return nullptr;
  return FromJson(*data, file, error);
}

namespace {
// The variable exists for its initialiser, which registers the loader during static
// initialisation.
[[maybe_unused]] const bool registered = [] {
  Assets::RegisterLoader<AnimatorController>([](const std::string& name, std::string& error) {
    auto c = AnimatorController::LoadFile(name, error);
    if (!c) Log::Error("animator controller \"{}\" failed to load:\n{}", name, error);
    return c;
  });
  return true;
}();
}  // namespace

}  // namespace sd
