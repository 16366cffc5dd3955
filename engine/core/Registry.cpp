/*
 * Keeps the by-name descriptions of component types and does the JSON reading behind their fields
 * and operation arguments. Types add themselves to one shared Registry, and name lookups in a type
 * climb its base chain, nearest class first. Readers report failure through LoadContext::Error,
 * which stores a located message and returns, so one load can gather several errors; fieldPath
 * must therefore be pushed and popped in step with the nesting. An operation's argument passes
 * through ConvertArg before the call, so the callee receives the kind it declared.
 */
#include "engine/core/Registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace sd {

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Text: return "text";
    case ArgKind::Object: return "object";
  }
  return "?";
}

// The table is indexed by the variant's alternative, so it must list the kinds in the order of
// OpArg's types. The assertion below checks only the count, not the order.
ArgKind KindOf(const OpArg& arg) {
  static constexpr ArgKind kinds[] = {ArgKind::None,  ArgKind::Bool, ArgKind::Int,
                                      ArgKind::Float, ArgKind::Text, ArgKind::Object};
  static_assert(std::size(kinds) == std::variant_size_v<OpArg>);
  return kinds[arg.index()];
}

// The article is part of the text because callers append it straight after "found ". The JSON
// library stores non-negative integer literals as unsigned, hence two cases for one name.
std::string JsonTypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "a value";
  }
}

// Names join with dots but indices attach directly: the path "items", "[2]", "speed" gives field
// 'items[2].speed'.
std::string LoadContext::Where() const {
  std::string w = file.empty() ? std::string("<scene>") : file;
  if (!objectPath.empty()) w += ": object '" + objectPath + "'";
  if (!fieldPath.empty()) {
    std::string f;
    for (const std::string& p : fieldPath) f += (f.empty() || p[0] == '[') ? p : "." + p;
    w += ", field '" + f + "'";
  }
  return w;
}

void LoadContext::Error(const std::string& what) { errors.push_back(Where() + ": " + what); }

// The range is half-open, and entries with a null slot are kept. std::less is used because the
// built-in < gives no dependable order for pointers into unrelated storage.
void LoadContext::Forget(const void* begin, const void* end) {
  if (begin == end) return;
  auto inside = [&](const void* p) {
    return p && std::less_equal<const void*>()(begin, p) && std::less<const void*>()(p, end);
  };
  std::erase_if(fixups, [&](const Fixup& f) { return inside(f.slot); });
  std::erase_if(checks, [&](const Check& c) { return inside(c.slot); });
}

// ---------------------------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  // A field of the derived class hides one of the same name in a base, because the search starts
  // at this type.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const OpInfo& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

// Collects the chain from derived to base, then walks it backwards. The pointers lead into each
// type's fields vector, so they hold only until a field is added there.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  return out;
}

// Compares entries by address, which works because each type has a single registry entry. A type
// counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Built on the first call, so registrations made during static initialisation find it ready
// whatever order the source files are initialised in.
Registry& Registry::Get() {
  static Registry r;
  return r;
}

// The entry lives on the heap, so the returned reference stays valid as more types are added to
// the map.
TypeInfo& Registry::Add(const std::string& name) {
  auto& slot = types_[name];
  if (slot) {
    // Two classes with one name would share fields and factory: refuse at start-up.
    std::fprintf(stderr, "registry: component type '%s' is registered twice\n", name.c_str());
    std::abort();
  }
  slot = std::make_unique<TypeInfo>();
  slot->name = name;
  return *slot;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

// Looks only at each type's own operations; inherited ones are found at the base, which has an
// entry of its own.
bool Registry::AnyTypeHasOp(std::string_view op) const {
  for (auto& [n, t] : types_)
    for (const OpInfo& o : t->ops)
      if (o.name == op) return true;
  return false;
}

std::vector<const TypeInfo*> Registry::Types() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : types_) out.push_back(t.get());
  return out;
}

// ---------------------------------------------------------------------------------------------

std::optional<OpArg> ConvertArg(const OpArg& v, ArgKind kind) {
  // The only change of type is int to float: 3 becomes 3.0 for a Float operation, while 3.0 is
  // refused for an Int one. None drops whatever was passed, and a missing argument becomes an
  // empty reference for Object.
  switch (kind) {
    case ArgKind::None: return OpArg{};
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&v)) return OpArg{*b};
      return std::nullopt;
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&v)) return OpArg{*i};
      return std::nullopt;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&v)) return OpArg{*f};
      if (auto* i = std::get_if<int>(&v)) return OpArg{static_cast<float>(*i)};
      return std::nullopt;
    case ArgKind::Text:
      if (auto* s = std::get_if<std::string>(&v)) return OpArg{*s};
      return std::nullopt;
    case ArgKind::Object:
      if (auto* o = std::get_if<Ref<GameObject>>(&v)) return OpArg{*o};
      if (std::holds_alternative<std::monostate>(v)) return OpArg{Ref<GameObject>()};
      return std::nullopt;
  }
  return std::nullopt;
}

bool ArgFits(const OpInfo& op, const OpArg& arg) { return ConvertArg(arg, op.arg).has_value(); }

// The converted value must be the one passed on: the operation reads it with std::get, which
// throws if, say, an int is still there when a float is expected.
bool CallOp(Component& c, const OpInfo& op, const OpArg& arg) {
  std::optional<OpArg> a = ConvertArg(arg, op.arg);
  if (!a) return false;
  op.call(c, *a);
  return true;
}

// An empty result always comes with an error already recorded in ctx, so callers need not add one.
// The value is not looked at for None.
std::optional<OpArg> ArgFromJson(const json& v, ArgKind kind, LoadContext& ctx) {
  switch (kind) {
    case ArgKind::None: return OpArg{};
    case ArgKind::Bool:
      if (v.is_boolean()) return OpArg{v.get<bool>()};
      break;
    case ArgKind::Int:
      // Tests for any number, not just integers, so that 2.0 is accepted as 2 and 2.5 gets
      // ReadInteger's more exact message.
      if (v.is_number()) {
        long long n = 0;
        if (!detail::ReadInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n, ctx))
          return std::nullopt;
        return OpArg{static_cast<int>(n)};
      }
      break;
    case ArgKind::Float:
      if (v.is_number()) {
        const double d = v.get<double>();
        if (!detail::FitsFloat(d)) {
          ctx.Error("number " + detail::NumberText(d) + " is beyond the range of a float");
          return std::nullopt;
        }
        return OpArg{static_cast<float>(d)};
      }
      break;
    case ArgKind::Text:
      if (v.is_string()) return OpArg{v.get<std::string>()};
      break;
    case ArgKind::Object:
      // Resolved by the caller through a reference field; only null is accepted here.
      if (v.is_null()) return OpArg{Ref<GameObject>()};
      break;
  }
  ctx.Error(std::string("expected an argument of type ") + ArgKindName(kind) + ", found " + JsonTypeName(v));
  return std::nullopt;
}

// ctx.refOf must be set when the argument holds a live object; an empty or dead reference is
// written as null without calling it.
json ArgToJson(const OpArg& arg, WriteContext& ctx) {
  return std::visit(
      [&](const auto& v) -> json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return nullptr;
        else if constexpr (std::is_same_v<V, Ref<GameObject>>)
          return v ? json(ctx.refOf(v.get())) : json(nullptr);
        else
          return json(v);
      },
      arg);
}

// ---------------------------------------------------------------------------------------------

namespace detail {

bool ReadNumber(const json& v, double& out, LoadContext& ctx, const char* expected) {
  if (!v.is_number()) {
    ctx.Error(std::string("expected ") + expected + ", found " + JsonTypeName(v));
    return false;
  }
  out = v.get<double>();
  return true;
}

// NaN is let through explicitly, since its comparison would be false. Infinity and values such as
// 1e39 are refused, as the largest float is about 3.4e38.
bool FitsFloat(double d) {
  return std::isnan(d) || std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Gives the shortest text that reads back as the same number, so 0.1 stays "0.1" where
// std::to_string would give "0.100000".
std::string NumberText(double d) { return fmt::format("{}", d); }

// Handles the three ways the JSON library stores a number. The unsigned branch compares with hi
// only, so callers must pass lo <= 0 <= hi, as the limits of the integer types do.
bool ReadInteger(const json& v, long long lo, long long hi, long long& out, LoadContext& ctx) {
  auto outOfRange = [&](const std::string& text) {
    ctx.Error(fmt::format("integer {} is out of range (this field holds {} to {})", text, lo, hi));
    return false;
  };
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return outOfRange(std::to_string(u));
    out = static_cast<long long>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi) return outOfRange(std::to_string(i));
    out = i;
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Infinity needs its own test because truncating it gives infinity again, which would pass as
    // whole.
    if (!std::isfinite(d) || std::trunc(d) != d) {
      ctx.Error("expected an integer, found " + NumberText(d));
      return false;
    }
    // Compared as doubles: lo is exact (a power of two or 0); hi + 1 is exact where hi is not.
    if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) return outOfRange(NumberText(d));
    // The value is now whole and in range, which the cast needs: converting a double that long
    // long cannot hold is undefined. For hi = 255, 255.0 passes and 256.0 was refused above.
    out = static_cast<long long>(d);
    return true;
  }
  ctx.Error("expected an integer, found " + JsonTypeName(v));
  return false;
}

bool ReadFloats(const json& v, float* out, int n, LoadContext& ctx, const char* expected) {
  // Length and element types are checked before anything is written, so a list of the wrong shape
  // leaves out untouched.
  if (!v.is_array() || static_cast<int>(v.size()) != n ||
      !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
    ctx.Error(std::string("expected ") + expected + ", found " + JsonTypeName(v) +
              (v.is_array() ? " of " + std::to_string(v.size()) : ""));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    const double d = v[static_cast<size_t>(i)].get<double>();
    if (!FitsFloat(d)) {
      ctx.Error("number " + NumberText(d) + " is beyond the range of a float");
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

std::string IndexText(size_t i) {
  std::string s = "[";
  s += std::to_string(i);
  s += ']';
  return s;
}

// An atMost of 0 stands for a list without a limit. Five values for an array of three ints give
// "expected an array of at most 3 int, found a list of 5".
void ListMismatch(const json& v, const std::string& element, size_t atMost, LoadContext& ctx) {
  std::string what = "expected ";
  if (atMost == 0) {
    what += "a list of ";
  } else {
    what += "an array of at most ";
    what += std::to_string(atMost);
    what += ' ';
  }
  what += element;
  what += ", found ";
  what += JsonTypeName(v);
  if (v.is_array()) {
    what += " of ";
    what += std::to_string(v.size());
  }
  ctx.Error(what);
}

void ReadRecord(const std::vector<FieldInfo>& fields, const char* typeName, void* owner, const json& v,
                LoadContext& ctx) {
  if (!v.is_object()) {
    ctx.Error(std::string("expected a ") + typeName + " (an object), found " + JsonTypeName(v));
    return;
  }
  // Walks the keys of the value, not the declared fields, so fields it does not mention keep what
  // they hold. Keys come in sorted order, so no field may depend on another being read first.
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto f =
        std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == it.key(); });
    // Pushed before the outcome is known, so that "no such field" also names the offending key.
    ctx.fieldPath.push_back(it.key());
    if (f == fields.end())
      ctx.Error("no such field");
    else
      f->read(owner, it.value(), ctx);
    ctx.fieldPath.pop_back();
  }
}

json WriteRecord(const std::vector<FieldInfo>& fields, const void* owner, WriteContext& ctx) {
  json o = json::object();
  for (const FieldInfo& f : fields) o[f.name] = f.write(owner, ctx);
  return o;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

void FieldTraits<Quaternion>::Read(const json& v, Quaternion& out, LoadContext& ctx) {
  // The object must hold "euler" and nothing else; with any other key it falls through to the
  // array form and is reported there.
  if (v.is_object() && v.contains("euler") && v.size() == 1) {
    Vector3 e;
    if (detail::ReadFloats(v["euler"], &e.x, 3, ctx, "Euler angles [x, y, z] in degrees"))
      out = math::Euler(e);
    return;
  }
  float q[4];
  // The file puts w last while the constructor takes it first. Normalising makes up for rounded
  // numbers in the file.
  if (detail::ReadFloats(v, q, 4, ctx, "{\"euler\": [x, y, z]} or a quaternion [x, y, z, w]"))
    out = glm::normalize(Quaternion(q[3], q[0], q[1], q[2]));
}

json FieldTraits<Quaternion>::Write(const Quaternion& q, WriteContext&) {
  return json::array({q.x, q.y, q.z, q.w});
}

void FieldTraits<Color>::Read(const json& v, Color& out, LoadContext& ctx) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    bool ok = s.size() >= 7 && s[0] == '#' && (s.size() == 7 || s.size() == 9);
    // Alpha starts at 1 so that the six-digit form is opaque.
    float c[4] = {0, 0, 0, 1};
    // Takes two digits per turn. "#FF8000" gives FF = 255/255 = 1, then 80 = 128/255, about 0.5,
    // then 00 = 0, and the loop ends with alpha untouched.
    for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
      const int hi = hex(s[i + 1]), lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
      if (hi < 0 || lo < 0)
        ok = false;
      else
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) {
      ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
      return;
    }
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  // Handled apart because ReadFloats demands an exact count; alpha is filled in as 1.
  if (v.is_array() && v.size() == 3) {
    float c[3];
    if (detail::ReadFloats(v, c, 3, ctx, "a colour [r, g, b]")) out = {c[0], c[1], c[2], 1};
    return;
  }
  // Every remaining shape ends here, so its error message names the accepted forms. Components are
  // not clamped to 0..1.
  float c[4];
  if (detail::ReadFloats(v, c, 4, ctx, "a colour [r, g, b, a] or \"#RRGGBB\""))
    out = {c[0], c[1], c[2], c[3]};
}

}  // namespace sd
