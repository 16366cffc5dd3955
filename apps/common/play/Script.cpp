/*
 * Turns script text into a list of checked lines and runs their actions as time passes. Parsing
 * settles what can be judged from the text alone; objects and components are looked up when an
 * action runs, so a line may name something that does not exist yet. Both kinds of trigger feed
 * the same per-line list of due times: a fixed time enters it while parsing, and a matching event
 * adds one through the log listener. Running due lines empties those lists, and the actions raise
 * events that can fill them again.
 */
#include "apps/common/play/Script.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"

namespace sd::sim {

namespace {
ClickFn& clicker() {
  // One handler is shared by all scripts. Being a function-local static, it is built on first use,
  // so setting it works even during static initialization.
  static ClickFn fn = [](GameObject&, std::string& why) {
    why = "this build has no user interface to click";
    return false;
  };
  return fn;
}

// An empty `where` matches any event. The key is tested first because indexing a const JSON object
// with a missing key is undefined behaviour.
bool Matches(const nlohmann::json& where, const nlohmann::json& event) {
  for (auto it = where.begin(); it != where.end(); ++it)
    if (!event.contains(it.key()) || event[it.key()] != it.value()) return false;
  return true;
}

// "Type.member" or "Object/Path:Type.member".
struct Target {
  std::string path, type, member;
};
// The last colon ends the path, so the path itself may hold colons and dots:
// "Canvas/Menu:Panel.Show" gives path "Canvas/Menu", type "Panel" and member "Show". The first dot
// after that splits type from member, and neither side may be empty.
std::optional<Target> SplitTarget(const std::string& s) {
  Target t;
  std::string rest = s;
  if (auto colon = s.rfind(':'); colon != std::string::npos) {
    t.path = s.substr(0, colon);
    rest = s.substr(colon + 1);
  }
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
  t.type = rest.substr(0, dot);
  t.member = rest.substr(dot + 1);
  return t;
}

// With a path, only that object is searched; without one, the first component of the type in the
// world is taken. A null result leaves its reason in `why`, which callers put in their messages.
Component* FindComponent(const Target& t, std::string& why) {
  const TypeInfo* type = Registry::Get().Find(t.type);
  if (!type) {
    why = "no component type '" + t.type + "'";
    return nullptr;
  }
  if (!t.path.empty()) {
    GameObject* go = World::Get().Find(t.path, true);
    if (!go) {
      why = "no object '" + t.path + "'";
      return nullptr;
    }
    Component* c = go->GetComponent(*type);
    if (!c) why = "object '" + t.path + "' has no '" + t.type + "'";
    return c;
  }
  Component* c = World::Get().FindObjectOfType(*type, false);
  // Reached only when the first search found nothing, so a match from that search takes
  // precedence.
  if (!c) c = World::Get().FindObjectOfType(*type, true);
  if (!c) why = "no live '" + t.type + "'";
  return c;
}

// The object a click names: an object name or path, or "Type.field" for the object that field
// of the first live component of that type refers to.
GameObject* ResolveClickTarget(const std::string& name, std::string& why) {
  // A real object comes first, so one whose own name looks like "Type.field" is clicked itself.
  if (GameObject* go = World::Get().Find(name)) return go;
  auto t = SplitTarget(name);
  // An unknown type is reported as a missing object, since a plain object name may also contain a
  // dot.
  if (!t || !Registry::Get().Find(t->type)) {
    why = "no active object named '" + name + "'";
    return nullptr;
  }
  Component* c = FindComponent(*t, why);
  if (!c) return nullptr;
  const FieldInfo* f = c->type().FindField(t->member);
  if (!f) {
    why = "'" + t->type + "' has no field '" + t->member + "'";
    return nullptr;
  }
  // Only a reference field can lead to an object, so this must be settled before asking for its
  // target.
  if (!f->isReference()) {
    why = "field '" + name + "' is not a reference";
    return nullptr;
  }
  GameObject* found = f->target(static_cast<const void*>(c));
  if (!found) why = "field '" + name + "' refers to nothing";
  return found;
}
}  // namespace

void SetClickHandler(ClickFn fn) { clicker() = std::move(fn); }

// Stops at the first bad line and returns nothing, with `error` naming file and line. Blank lines
// are skipped but still counted, so the numbers agree with the file.
std::optional<Script> Script::Parse(const std::string& text, const std::string& file, std::string& error) {
  Script s;
  s.file_ = file;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = file + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++number;
    if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string why;
    auto parsed = Assets::ParseJson(raw, "", why);
    if (!parsed) {
      // ":1:column: what" for a number or nesting beyond the limits; plain text is simply not JSON.
      if (why.find("syntax error") != std::string::npos) return fail("not a JSON object");
      const size_t column = why.find(':', 1);
      error = file + ":" + std::to_string(number) + why.substr(column == std::string::npos ? 0 : column);
      return std::nullopt;
    }
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    Line l;
    l.number = number;
    static const char* known[] = {"at",      "on",    "after", "where", "every",
                                  "pointer", "click", "call",  "arg",   "prefs"};
    // Unknown keys are refused, so a misspelt one stops the script instead of being silently
    // ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
          std::end(known))
        return fail("unknown key \"" + it.key() + "\"");
    if (j.contains("at")) {
      if (!j["at"].is_number() || j["at"].get<double>() < 0)
        return fail("\"at\" must be seconds (a number >= 0)");
      l.at = j["at"].get<double>();
    }
    if (j.contains("on")) {
      if (!j["on"].is_string()) return fail("\"on\" must be an event kind");
      l.on = j["on"].get<std::string>();
    }
    // Equal truth values mean both or neither were given. An empty "on" counts as not given. The
    // checks below for "after", "where" and "every" rely on `l.on` being set by now.
    if (l.at.has_value() == !l.on.empty()) return fail("a line needs exactly one of \"at\" and \"on\"");
    if (j.contains("after")) {
      if (!j["after"].is_number() || j["after"].get<double>() < 0)
        return fail("\"after\" must be seconds >= 0");
      if (l.on.empty()) return fail("\"after\" goes with \"on\"");
      l.after = j["after"].get<double>();
    }
    if (j.contains("where")) {
      if (!j["where"].is_object() || l.on.empty()) return fail("\"where\" must be an object, with \"on\"");
      l.where = j["where"];
    }
    if (j.contains("every")) {
      if (!j["every"].is_boolean() || l.on.empty())
        return fail("\"every\" must be true or false, with \"on\"");
      l.every = j["every"].get<bool>();
    }
    // Each action key overwrites `l.kind`, so the keys are counted and a line with none or several
    // is refused at the end.
    int actions = 0;
    if (j.contains("pointer")) {
      ++actions;
      l.kind = Kind::Pointer;
      if (j["pointer"] != "down" && j["pointer"] != "up")
        return fail("\"pointer\" must be \"down\" or \"up\"");
      l.down = j["pointer"] == "down";
    }
    if (j.contains("click")) {
      ++actions;
      l.kind = Kind::Click;
      if (!j["click"].is_string() || j["click"].get<std::string>().empty())
        return fail("\"click\" must name a button");
      l.target = j["click"].get<std::string>();
    }
    if (j.contains("call")) {
      ++actions;
      l.kind = Kind::Call;
      // Run dereferences the result of the same split without testing it, so a malformed target
      // must be refused here.
      if (!j["call"].is_string() || !SplitTarget(j["call"].get<std::string>()))
        return fail("\"call\" must read \"Component.Operation\" or \"Object/Path:Component.Operation\"");
      l.target = j["call"].get<std::string>();
      if (j.contains("arg")) l.arg = j["arg"];
    } else if (j.contains("arg")) {
      return fail("\"arg\" goes with \"call\"");
    }
    if (j.contains("prefs")) {
      ++actions;
      l.kind = Kind::Prefs;
      if (!j["prefs"].is_object()) return fail("\"prefs\" must be an object of key: value");
      // The parser stores non-negative integers as unsigned, and those are compared as 64-bit
      // unsigned so that huge ones cannot turn negative first. 2147483647 passes and 2147483648 is
      // refused. Booleans, nulls and nested values are refused too.
      for (auto it = j["prefs"].begin(); it != j["prefs"].end(); ++it) {
        const auto& v = it.value();
        if (!v.is_number() && !v.is_string())
          return fail("preference \"" + it.key() + "\" must be a number or a text");
        // The store holds 32-bit integers and floats: a value that does not fit is refused, not wrapped.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                   : v.is_number_integer() &&
                                         (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                          v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
          return fail("preference \"" + it.key() + "\": " + v.dump() +
                      " does not fit a stored integer (-2147483648 to 2147483647)");
        if (v.is_number_float() && !detail::FitsFloat(v.get<double>()))
          return fail("preference \"" + it.key() + "\": " + v.dump() +
                      " is beyond the range of a stored float");
      }
      l.prefs = j["prefs"];
    }
    if (actions != 1)
      return fail("a line needs exactly one of \"pointer\", \"click\", \"call\" and \"prefs\"");
    // An "at" line gets its single due time now; an "on" line starts with an empty list that the
    // listener fills.
    if (l.at) l.due.push_back(*l.at);
    s.lines_.push_back(std::move(l));
  }
  return s;
}

void Script::Attach(EventLog& log) {
  // The listener keeps `this`, so the script must already be in its final place and must not be
  // moved or destroyed while the log can still call it.
  log.AddListener([this](const nlohmann::json& e) {
    const std::string kind = e.value("event", "");
    const double t = e.value("t", 0.0);
    for (Line& l : lines_) {
      // Lines with "at" have an empty `on` and are skipped first; otherwise an event without a
      // kind would match them.
      if (l.on.empty() || l.on != kind || !l.armed || !Matches(l.where, e)) continue;
      // Counted from the event's own time: an event at 3.0 with "after" 0.5 is due at 3.5.
      l.due.push_back(t + l.after);
      if (!l.every) l.armed = false;
    }
  });
}

bool Script::RunDue(double t, EventLog& log, std::string& error) {
  // An "on" line can be set off again by the event its own action raises (or by a line it sets
  // off): bounded, so such a script stops with a message instead of spinning inside one frame.
  int runs = 0;
  // Lines run in file order, not by due time. A line set off by an earlier one can still run in
  // this pass, while one further up waits for the next call.
  for (Line& l : lines_) {
    // The small tolerance absorbs rounding: ten steps of 0.1 add up to just under 1, and a line at
    // 1 should still run then.
    while (!l.due.empty() && l.due.front() <= t + 1e-9) {
      l.due.erase(l.due.begin());
      // The count is shared by all lines in this call, so lines that set each other off are caught
      // as well.
      if (++runs > kMaxRunsPerFrame) {
        error = file_ + ":" + std::to_string(l.number) + ": script lines ran more than " +
                std::to_string(kMaxRunsPerFrame) +
                " times in one frame: an \"on\" line is set off by the event its own action causes";
        return false;
      }
      if (!Run(l, log, error)) return false;
    }
  }
  return true;
}

bool Script::Run(Line& l, EventLog& log, std::string& error) {
  const std::string where = file_ + ":" + std::to_string(l.number) + ": ";
  switch (l.kind) {
    // Only recorded here; the caller reads it through pointer() and passes it on as input.
    case Kind::Pointer: pointer_ = l.down; return true;
    case Kind::Prefs: {
      PrefsTransaction line;  // a line's keys are stored together
      for (auto it = l.prefs.begin(); it != l.prefs.end(); ++it) {
        const auto& v = it.value();
        // Integers are tested first because is_number() is true for them as well: 100 is stored as
        // an integer, 0.5 and 1.0 as floats.
        if (v.is_number_integer())
          PlayerPrefs::SetInt(it.key(),
                              static_cast<std::int32_t>(v.get<std::int64_t>()));  // checked when read
        else if (v.is_number())
          PlayerPrefs::SetFloat(it.key(), static_cast<float>(v.get<double>()));
        else
          PlayerPrefs::SetString(it.key(), v.get<std::string>());
      }
      return true;
    }
    case Kind::Click: {
      std::string why;
      GameObject* go = ResolveClickTarget(l.target, why);
      // Whichever step fails, lookup or click, has left its reason in `why`. The event is emitted
      // only after the click succeeded.
      if (go && clicker()(*go, why)) {
        log.Emit("click", {{"target", l.target}});
        return true;
      }
      error = where + "cannot click \"" + l.target + "\": " + why;
      return false;
    }
    case Kind::Call: {
      std::string why;
      auto t = SplitTarget(l.target);
      Component* c = FindComponent(*t, why);
      // Without a component `op` is null too, and `why` keeps the reason from the lookup.
      const OpInfo* op = c ? c->type().FindOp(t->member) : nullptr;
      if (c && !op) why = "'" + t->type + "' has no operation '" + t->member + "'";
      if (!op) {
        error = where + "cannot call \"" + l.target + "\": " + why;
        return false;
      }
      LoadContext ctx;
      ctx.file = file_;
      // A missing or null "arg" becomes an empty argument, and CallOp decides whether the
      // operation takes it. A failed conversion and a refused call share one message.
      std::optional<OpArg> arg = l.arg.is_null() ? OpArg{} : ArgFromJson(l.arg, op->arg, ctx);
      if (!arg || !CallOp(*c, *op, *arg)) {
        error = where + "cannot call \"" + l.target + "\": it takes " + ArgKindName(op->arg);
        return false;
      }
      log.Emit("call", {{"target", l.target}});
      return true;
    }
  }
  return true;
}

}  // namespace sd::sim
