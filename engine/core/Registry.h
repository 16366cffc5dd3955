#pragma once
// The type registry: for every component type, the fields a scene file may set and the
// operations that scenes, course events, animation events, buttons and delayed calls may call
// by name. Each type describes itself in one Register function next to its class:
//
//   class Door : public sd::Behaviour {
//     SD_COMPONENT(Door)
//
//    public:
//     float speed = 1;
//     sd::Ref<sd::Transform> hinge;
//     void Open();
//   };
//   // Door.cpp
//   SD_REGISTER_COMPONENT_BASE(Door, sd::Behaviour)
//   void Door::Register(sd::TypeBuilder<Door>& t) {
//     t.field("speed", &Door::speed).field("hinge", &Door::hinge).op("Open", &Door::Open);
//   }
//
// A type's registry entry is sd::TypeOf<Door>() (or door.type() for the dynamic type).
#include <array>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sd {

using json = nlohmann::json;

class Behaviour;
class Component;
class GameObject;
class Transform;

// The single argument an operation called by name may take.
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;
enum class ArgKind { None, Bool, Int, Float, Text, Object };
const char* ArgKindName(ArgKind kind);
// What an argument holds: None for no argument.
ArgKind KindOf(const OpArg& arg);

// State of one scene-file read: where we are (for messages), the errors found so far and the
// object references to resolve once every object exists.
class LoadContext {
 public:
  std::string file;
  std::string objectPath;
  std::vector<std::string> fieldPath;

  // A reference waiting for its target: `apply` is given the object the text names and returns
  // false when that object lacks what the field needs.
  struct Fixup {
    std::string ref;
    std::string where;  // message prefix captured when the reference was read
    std::string expected;
    std::function<bool(GameObject*)> apply;
    const void* scope = nullptr;
    const void* slot = nullptr;  // the value `apply` writes
  };
  // Work that needs resolved references (operation bindings, reference properties); run after the
  // fix-ups, in the order added.
  struct Check {
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Check>) Check(F f, const void* at = nullptr)
        : run(std::move(f)), slot(at) {}
    void operator()(LoadContext& ctx) const { run(ctx); }
    std::function<void(LoadContext&)> run;
    const void* slot = nullptr;  // the value it looks at
  };

  void Error(const std::string& what);
  std::string Where() const;
  bool ok() const { return errors.empty(); }
  // Drops the fix-ups and checks pending on values in [begin, end): a value read a second time
  // (a prefab instance's override) replaces what the first read left pending, and storage about to
  // be freed must not be written later.
  void Forget(const void* begin, const void* end);

  std::vector<std::string> errors;
  std::vector<Fixup> fixups;
  std::vector<Check> checks;
  const void* scope = nullptr;  // identifies how relative references resolve
  // Reads of a property (owner, name) whose setter waits for references; cleared by a later read
  // of the same property, which replaces the earlier one.
  std::map<std::pair<const void*, std::string>, std::shared_ptr<bool>> pendingSets;
};

// Maps objects to the text a scene file uses for them.
class WriteContext {
 public:
  std::function<std::string(const GameObject*)> refOf;
};

// During a clone: original object or component → its copy.
class CloneMap {
 public:
  std::map<const Object*, Object*> map;
  Object* Find(const Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
  }
};

struct FieldInfo {
  std::string name;
  std::string (*typeName)() =
      nullptr;  // for messages and tools; a function, so types may refer to themselves
  std::function<void(void* owner, const json& value, LoadContext& ctx)> read;
  std::function<json(const void* owner, WriteContext& ctx)> write;
  std::function<void(void* dst, const void* src, const CloneMap& map)> copy;
  // Reference fields only: the object the reference names (a component's object), or null.
  std::function<GameObject*(const void* owner)> refTarget;

  bool isReference() const { return static_cast<bool>(refTarget); }
  // What a reference field names now; null for an empty or dead reference and for other fields.
  GameObject* target(const void* owner) const { return refTarget ? refTarget(owner) : nullptr; }
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;                       // own fields, declared order
  std::vector<OpInfo> ops;
  // Creation hooks (Awake, OnEnable, Start) of one batch run by ascending order; 0 by default.
  int executionOrder = 0;
  // The per-frame hooks (FrameHook bits) a behaviour type overrides; the frame calls no others.
  std::uint8_t frameHooks = 0xff;
  // The most components of this type one scene load may make (0: no bound), and why, for the
  // message that refuses a scene with more.
  std::size_t maxPerScene = 0;
  const char* maxPerSceneWhy = "";

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
  // Fields of the base chain first, then own.
  std::vector<const FieldInfo*> AllFields() const;
  bool IsA(const TypeInfo& other) const;
};

class Registry {
 public:
  static Registry& Get();
  TypeInfo& Add(const std::string& name);
  const TypeInfo* Find(std::string_view name) const;
  // True when some registered type has an operation of that name.
  bool AnyTypeHasOp(std::string_view op) const;
  std::vector<const TypeInfo*> Types() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Converts an operation's argument into what the operation takes. Empty when it cannot.
std::optional<OpArg> ConvertArg(const OpArg& value, ArgKind kind);
// Reads an argument of the given kind from a scene value.
std::optional<OpArg> ArgFromJson(const json& value, ArgKind kind, LoadContext& ctx);
json ArgToJson(const OpArg& arg, WriteContext& ctx);
// Calls op on a component; false (and nothing called) when the argument does not fit.
bool CallOp(Component& c, const OpInfo& op, const OpArg& arg);
// True when CallOp would accept the argument for op.
bool ArgFits(const OpInfo& op, const OpArg& arg);

std::string JsonTypeName(const json& v);

// ----------------------------------------------------------------------------------------------
// Field traits: how each C++ field type reads, writes and clones.

template <class T, class Enable = void>
struct FieldTraits;

template <class T>
concept Record = requires {
  &T::Describe;
};

struct EnumEntry {
  const char* name;
  int value;
};
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
  sd_enum_entries(e);
};

namespace detail {
template <class T>
void CopyPlain(const T& src, T& dst, const CloneMap&) {
  dst = src;
}
bool ReadNumber(const json& v, double& out, LoadContext& ctx, const char* expected);
// An integer in [lo, hi]: integer literals, and numbers with no fraction such as 2.0. Anything else,
// or a value outside the range, is an error naming the range.
bool ReadInteger(const json& v, long long lo, long long hi, long long& out, LoadContext& ctx);
bool FitsFloat(double d);
std::string NumberText(double d);
bool ReadFloats(const json& v, float* out, int n, LoadContext& ctx, const char* expected);
// Messages and path pieces of list fields, built out of line: GCC 12 at -O3 takes the inlined
// `"[" + std::to_string(i)` for an out-of-bounds copy.
std::string IndexText(size_t i);
void ListMismatch(const json& v, const std::string& element, size_t atMost, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static std::string Name() { return "bool"; }
  static void Read(const json& v, bool& out, LoadContext& ctx) {
    if (v.is_boolean())
      out = v.get<bool>();
    else
      ctx.Error("expected a bool (true or false), found " + JsonTypeName(v));
  }
  static json Write(const bool& v, WriteContext&) { return v; }
  static void Copy(const bool& s, bool& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static std::string Name() {
    if constexpr (std::is_integral_v<T>)
      return "int";
    else if constexpr (std::is_same_v<T, float>)
      return "float";
    else
      return "double";
  }
  static void Read(const json& v, T& out, LoadContext& ctx) {
    if constexpr (std::is_integral_v<T>) {
      static_assert(sizeof(T) < sizeof(long long) || std::is_signed_v<T>,
                    "64-bit unsigned fields are not read");
      long long n = 0;
      if (detail::ReadInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), n, ctx))
        out = static_cast<T>(n);
    } else {
      double d = 0;
      if (detail::ReadNumber(v, d, ctx, "a number")) {
        if constexpr (std::is_same_v<T, float>) {
          if (!detail::FitsFloat(d)) {
            ctx.Error("number " + detail::NumberText(d) + " is beyond the range of a float");
            return;
          }
        }
        out = static_cast<T>(d);
      }
    }
  }
  static json Write(const T& v, WriteContext&) { return v; }
  static void Copy(const T& s, T& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

template <>
struct FieldTraits<std::string> {
  static std::string Name() { return "text"; }
  static void Read(const json& v, std::string& out, LoadContext& ctx) {
    if (v.is_string())
      out = v.get<std::string>();
    else
      ctx.Error("expected a text, found " + JsonTypeName(v));
  }
  static json Write(const std::string& v, WriteContext&) { return v; }
  static void Copy(const std::string& s, std::string& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

template <>
struct FieldTraits<Vector2> {
  static std::string Name() { return "vector2"; }
  static void Read(const json& v, Vector2& out, LoadContext& ctx) {
    detail::ReadFloats(v, &out.x, 2, ctx, "an array of 2 numbers");
  }
  static json Write(const Vector2& v, WriteContext&) { return json::array({v.x, v.y}); }
  static void Copy(const Vector2& s, Vector2& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

template <>
struct FieldTraits<Vector3> {
  static std::string Name() { return "vector3"; }
  static void Read(const json& v, Vector3& out, LoadContext& ctx) {
    detail::ReadFloats(v, &out.x, 3, ctx, "an array of 3 numbers");
  }
  static json Write(const Vector3& v, WriteContext&) { return json::array({v.x, v.y, v.z}); }
  static void Copy(const Vector3& s, Vector3& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

// Quaternions are written as Euler angles in degrees ({"euler": [x, y, z]}) or as [x, y, z, w].
template <>
struct FieldTraits<Quaternion> {
  static std::string Name() { return "quaternion"; }
  static void Read(const json& v, Quaternion& out, LoadContext& ctx);
  static json Write(const Quaternion& v, WriteContext&);
  static void Copy(const Quaternion& s, Quaternion& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

// Colours are [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
  static std::string Name() { return "colour"; }
  static void Read(const json& v, Color& out, LoadContext& ctx);
  static json Write(const Color& v, WriteContext&) { return json::array({v.r, v.g, v.b, v.a}); }
  static void Copy(const Color& s, Color& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return "enum"; }
  static void Read(const json& v, E& out, LoadContext& ctx) {
    if (v.is_number()) {
      long long n = 0;
      if (detail::ReadInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n, ctx))
        out = static_cast<E>(n);
      return;
    }
    if constexpr (NamedEnum<E>) {
      if (v.is_string()) {
        std::string names;
        for (const EnumEntry& e : sd_enum_entries(static_cast<E*>(nullptr))) {
          if (v.get<std::string>() == e.name) {
            out = static_cast<E>(e.value);
            return;
          }
          names += names.empty() ? "" : ", ";
          names += e.name;
        }
        ctx.Error("expected one of " + names + ", found \"" + v.get<std::string>() + "\"");
        return;
      }
    }
    ctx.Error("expected an enumeration value, found " + JsonTypeName(v));
  }
  static json Write(const E& v, WriteContext&) {
    if constexpr (NamedEnum<E>) {
      for (const EnumEntry& e : sd_enum_entries(static_cast<E*>(nullptr)))
        if (e.value == static_cast<int>(v)) return e.name;
    }
    return static_cast<int>(v);
  }
  static void Copy(const E& s, E& d, const CloneMap& m) { detail::CopyPlain(s, d, m); }
};

// A reference names an object by path ("partcipants/Player") or id ("#runner1"); a reference to
// a component or transform resolves to that object's first component of the field's type.
template <class T>
struct FieldTraits<Ref<T>> {
  static std::string Name();
  static void Read(const json& v, Ref<T>& out, LoadContext& ctx);
  static json Write(const Ref<T>& v, WriteContext& ctx);
  static GameObject* Target(const Ref<T>& v);
  static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& m) {
    T* src = s.get();
    if (!src) {
      d = s;
      return;
    }
    Object* mapped = m.Find(src);
    d = mapped ? Ref<T>(static_cast<T*>(mapped)) : s;
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string Name() { return "list of " + FieldTraits<T>::Name(); }
  static void Read(const json& v, std::vector<T>& out, LoadContext& ctx) {
    if (!v.is_array()) {
      detail::ListMismatch(v, FieldTraits<T>::Name(), 0, ctx);
      return;
    }
    ctx.Forget(out.data(), out.data() + out.size());  // the old elements go
    out.clear();
    out.resize(v.size());  // sized first: fix-ups keep pointers to the elements
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.fieldPath.push_back(detail::IndexText(i));
      FieldTraits<T>::Read(v[i], out[i], ctx);
      ctx.fieldPath.pop_back();
    }
  }
  static json Write(const std::vector<T>& v, WriteContext& ctx) {
    json a = json::array();
    for (const T& e : v) a.push_back(FieldTraits<T>::Write(e, ctx));
    return a;
  }
  static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneMap& m) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(s[i], d[i], m);
  }
};

template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
  static std::string Name() { return "array of " + std::to_string(N) + " " + FieldTraits<T>::Name(); }
  static void Read(const json& v, std::array<T, N>& out, LoadContext& ctx) {
    if (!v.is_array() || v.size() > N) {
      detail::ListMismatch(v, FieldTraits<T>::Name(), N, ctx);
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.fieldPath.push_back(detail::IndexText(i));
      FieldTraits<T>::Read(v[i], out[i], ctx);
      ctx.fieldPath.pop_back();
    }
  }
  static json Write(const std::array<T, N>& v, WriteContext& ctx) {
    json a = json::array();
    for (const T& e : v) a.push_back(FieldTraits<T>::Write(e, ctx));
    return a;
  }
  static void Copy(const std::array<T, N>& s, std::array<T, N>& d, const CloneMap& m) {
    for (size_t i = 0; i < N; ++i) FieldTraits<T>::Copy(s[i], d[i], m);
  }
};

// ----------------------------------------------------------------------------------------------
// Nested records: plain structs with a static Describe(RecordBuilder<T>&).

namespace detail {
template <class M>
concept ReferenceValue = requires(const M& m) {
  { FieldTraits<M>::Target(m) } -> std::same_as<GameObject*>;
};

// The entry of a field stored in its owner; `at(owner)` finds the value.
template <class M, class At>
FieldInfo StoredField(const char* name, At at) {
  FieldInfo f;
  f.name = name;
  f.typeName = &FieldTraits<M>::Name;
  f.read = [at](void* o, const json& v, LoadContext& ctx) { FieldTraits<M>::Read(v, at(o), ctx); };
  f.write = [at](const void* o, WriteContext& ctx) {
    return FieldTraits<M>::Write(at(const_cast<void*>(o)), ctx);
  };
  f.copy = [at](void* d, const void* s, const CloneMap& m) {
    FieldTraits<M>::Copy(at(const_cast<void*>(s)), at(d), m);
  };
  if constexpr (ReferenceValue<M>)
    f.refTarget = [at](const void* o) { return FieldTraits<M>::Target(at(const_cast<void*>(o))); };
  return f;
}
}  // namespace detail

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class M>
  RecordBuilder& field(const char* name, M R::*member) {
    fields_.push_back(
        detail::StoredField<M>(name, [member](void* o) -> M& { return static_cast<R*>(o)->*member; }));
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

namespace detail {
void ReadRecord(const std::vector<FieldInfo>& fields, const char* typeName, void* owner, const json& v,
                LoadContext& ctx);
json WriteRecord(const std::vector<FieldInfo>& fields, const void* owner, WriteContext& ctx);
}  // namespace detail

template <Record R>
struct FieldTraits<R> {
  static const std::vector<FieldInfo>& Fields() {
    static const std::vector<FieldInfo> fields = [] {
      std::vector<FieldInfo> f;
      RecordBuilder<R> b(f);
      R::Describe(b);
      return f;
    }();
    return fields;
  }
  static std::string Name() { return "record"; }
  static void Read(const json& v, R& out, LoadContext& ctx) {
    detail::ReadRecord(Fields(), "record", &out, v, ctx);
  }
  static json Write(const R& v, WriteContext& ctx) { return detail::WriteRecord(Fields(), &v, ctx); }
  static void Copy(const R& s, R& d, const CloneMap& m) {
    for (const FieldInfo& f : Fields()) f.copy(&d, &s, m);
  }
};

// ----------------------------------------------------------------------------------------------
// Component registration.

namespace detail {
template <class A>
constexpr ArgKind KindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
    return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::Text;
  else {
    static_assert(std::is_same_v<D, GameObject*>, "operations take none or one bool/int/float/text/object");
    return ArgKind::Object;
  }
}
template <class A>
std::decay_t<A> ArgValue(const OpArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return std::get<bool>(a);
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
    return static_cast<D>(std::get<int>(a));
  else if constexpr (std::is_floating_point_v<D>)
    return static_cast<D>(std::get<float>(a));
  else if constexpr (std::is_same_v<D, std::string>)
    return std::get<std::string>(a);
  else
    return std::get<Ref<GameObject>>(a).get();
}
}  // namespace detail

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Fields of C itself or of one of its base classes.
  template <class M, class B>
  requires std::is_base_of_v<B, C> TypeBuilder& field(const char* name, M B::*member) {
    info_.fields.push_back(
        detail::StoredField<M>(name, [member](void* o) -> M& { return Self(o)->*member; }));
    return *this;
  }

  // A field read and written through accessors (for values whose change has effects). The setter
  // takes the value or a const reference to it. A value holding references reaches the setter once
  // they have resolved, after every object of the scene exists.
  template <class M, class Setter>
  TypeBuilder& property(const char* name, M (C::*getter)() const, Setter setter) {
    FieldInfo f;
    f.name = name;
    f.typeName = &FieldTraits<M>::Name;
    f.read = [setter, key = std::string(name)](void* o, const json& v, LoadContext& ctx) {
      if (auto it = ctx.pendingSets.find({o, key}); it != ctx.pendingSets.end()) {
        *it->second = false;  // this read replaces a pending one
        ctx.pendingSets.erase(it);
      }
      // Read on its own, so what the value leaves pending is known; on the heap, so the fix-ups of
      // the references in it keep its address until they run.
      std::vector<LoadContext::Fixup> outerFixups = std::exchange(ctx.fixups, {});
      std::vector<LoadContext::Check> outerChecks = std::exchange(ctx.checks, {});
      const size_t errors = ctx.errors.size();
      auto value = std::make_shared<M>();
      FieldTraits<M>::Read(v, *value, ctx);
      std::vector<LoadContext::Fixup> fixups = std::exchange(ctx.fixups, std::move(outerFixups));
      std::vector<LoadContext::Check> checks = std::exchange(ctx.checks, std::move(outerChecks));
      if (ctx.errors.size() != errors) return;
      if (fixups.empty() && checks.empty()) {
        (Self(o)->*setter)(*value);
        return;
      }
      auto unresolved = std::make_shared<size_t>(fixups.size());
      for (LoadContext::Fixup& f : fixups) {
        f.apply = [value, unresolved, inner = std::move(f.apply)](GameObject* go) {
          if (!inner(go)) return false;
          --*unresolved;
          return true;
        };
        ctx.fixups.push_back(std::move(f));
      }
      for (LoadContext::Check& c : checks) {
        c.run = [value, inner = std::move(c.run)](LoadContext& lc) { inner(lc); };
        ctx.checks.push_back(std::move(c));
      }
      auto live = std::make_shared<bool>(true);
      ctx.pendingSets[{o, key}] = live;
      ctx.checks.emplace_back([o, setter, value, unresolved, live](LoadContext&) {
        if (*live && *unresolved == 0) (Self(o)->*setter)(*value);
      });
    };
    f.write = [getter](const void* o, WriteContext& ctx) {
      return FieldTraits<M>::Write((Self(const_cast<void*>(o))->*getter)(), ctx);
    };
    f.copy = [getter, setter](void* d, const void* s, const CloneMap& m) {
      M value{};
      FieldTraits<M>::Copy((Self(const_cast<void*>(s))->*getter)(), value, m);
      (Self(d)->*setter)(value);
    };
    if constexpr (detail::ReferenceValue<M>)
      f.refTarget = [getter](const void* o) {
        return FieldTraits<M>::Target((Self(const_cast<void*>(o))->*getter)());
      };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A scene (with its prefabs) holding more than n of these is refused at load, with `why`.
  TypeBuilder& maxPerScene(std::size_t n, const char* why) {
    info_.maxPerScene = n;
    info_.maxPerSceneWhy = why;
    return *this;
  }

  // Runs this type's creation hooks before (negative) or after (positive) those of the default
  // order 0 within one scene load or clone.
  TypeBuilder& executionOrder(int order) {
    info_.executionOrder = order;
    return *this;
  }

  template <class B>
  requires std::is_base_of_v<B, C> TypeBuilder& op(const char* name, void (B::*fn)()) {
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (Self(&c)->*fn)(); }});
    return *this;
  }
  template <class B, class A>
  requires std::is_base_of_v<B, C> TypeBuilder& op(const char* name, void (B::*fn)(A)) {
    info_.ops.push_back({name, detail::KindOf<A>(),
                         [fn](Component& c, const OpArg& a) { (Self(&c)->*fn)(detail::ArgValue<A>(a)); }});
    return *this;
  }

 private:
  static C* Self(void* o) { return static_cast<C*>(static_cast<Component*>(o)); }
  static C* Self(Component* o) { return static_cast<C*>(o); }
  TypeInfo& info_;
};

enum FrameHook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

namespace detail {
template <class M>
struct MemberOf;
template <class R, class K>
struct MemberOf<R K::*> {
  using type = K;
};
// The registry's way to the hooks SD_COMPONENT declares, whatever access section they are in.
struct TypeAccess {
  template <class C>
  static const TypeInfo& Static() {
    return C::StaticType();
  }
  template <class C>
  static void Register(TypeBuilder<C>& b) {
    C::Register(b);
  }
  // The per-frame hooks C (or a base of it) overrides: a hook is left out when `&C::Hook` names
  // Behaviour's own empty one; one it cannot name counts as overridden. A friend of C, so a hook
  // in any access section is seen.
  template <class C>
  static constexpr std::uint8_t FrameHooks() {
    return static_cast<std::uint8_t>(Hook<C, kFixedUpdateHook>() | Hook<C, kUpdateHook>() |
                                     Hook<C, kLateUpdateHook>());
  }

 private:
  template <class C, FrameHook H>
  static constexpr std::uint8_t Hook() {
    if constexpr (H == kFixedUpdateHook) {
      if constexpr (requires { &C::FixedUpdate; })
        return std::is_same_v<typename MemberOf<decltype(&C::FixedUpdate)>::type, Behaviour> ? 0 : H;
    } else if constexpr (H == kUpdateHook) {
      if constexpr (requires { &C::Update; })
        return std::is_same_v<typename MemberOf<decltype(&C::Update)>::type, Behaviour> ? 0 : H;
    } else {
      if constexpr (requires { &C::LateUpdate; })
        return std::is_same_v<typename MemberOf<decltype(&C::LateUpdate)>::type, Behaviour> ? 0 : H;
    }
    return H;
  }
};

// Hidden friends of every registered class (see SD_DETAIL_TYPE_HOOKS), found through the
// classes a pointer's type derives from: sdRegisteredType(C*) exists only for a registered C;
// sdRegisteredBase(C*, C*) picks the nearest registered class C derives from, or this fallback.
void sdRegisteredBase(...);
template <class C>
concept RegisteredType = requires {
  { sdRegisteredType(static_cast<C*>(nullptr)) } -> std::same_as<C*>;
};
// The nearest registered class C derives from; void when there is none.
template <class C>
using RegisteredBaseOf =
    std::remove_pointer_t<decltype(sdRegisteredBase(static_cast<C*>(nullptr), static_cast<C*>(nullptr)))>;

template <class C>
const TypeInfo& MakeType(const char* name, const TypeInfo* base, bool concrete) {
  TypeInfo& info = Registry::Get().Add(name);
  info.base = base;
  info.frameHooks = TypeAccess::FrameHooks<C>();
  if constexpr (!std::is_abstract_v<C>) {
    if (concrete) info.create = [] { return std::unique_ptr<Component>(new C()); };
  }
  TypeBuilder<C> b(info);
  TypeAccess::Register<C>(b);
  return info;
}

template <class B>
const TypeInfo* BaseType() {
  if constexpr (std::is_void_v<B>)
    return nullptr;
  else
    return &TypeAccess::Static<B>();
}
}  // namespace detail

// The registry entry of a registered component class.
template <class C>
requires detail::RegisteredType<C>
const TypeInfo& TypeOf() { return detail::TypeAccess::Static<C>(); }

}  // namespace sd

// The declarations behind SD_COMPONENT that let the registry find a class and its registered base.
// Friend declarations only, so they leave the access section as it was.
#define SD_DETAIL_TYPE_HOOKS(T)           \
  friend struct ::sd::detail::TypeAccess; \
  template <class D>                      \
  requires std::is_same_v<D, T>           \
  friend T* sdRegisteredType(D*);         \
  template <class D>                      \
  requires(!std::is_same_v<D, T>) friend T* sdRegisteredBase(T*, D*);

// Declares the registry hooks of a component class, anywhere in its body. The class stays in the
// access section it was in: outside code reaches the hooks through sd::TypeOf<T>() and type().
#define SD_COMPONENT(T)                          \
  SD_DETAIL_TYPE_HOOKS(T)                        \
  static const ::sd::TypeInfo& StaticType();     \
  static void Register(::sd::TypeBuilder<T>& t); \
  const ::sd::TypeInfo& dynamicType() const override { return ::sd::detail::TypeAccess::Static<T>(); }

#define SD_DETAIL_REGISTRAR(T)                                                                     \
  namespace {                                                                                      \
  [[maybe_unused]] const ::sd::TypeInfo& sd_registrar_##T = ::sd::detail::TypeAccess::Static<T>(); \
  }

// Compile-time checks of a registration: BASE (void for none) must be the nearest registered class
// T derives from, or T would lose the fields and operations of the classes in between.
#define SD_DETAIL_CHECK_BASE(T, BASE)                                                             \
  static_assert(::sd::detail::RegisteredType<T>,                                                  \
                "registering " #T ": its class body lacks SD_COMPONENT(" #T ")");                 \
  static_assert(std::is_void_v<BASE> || (std::is_base_of_v<BASE, T> && !std::is_same_v<BASE, T>), \
                "registering " #T ": " #BASE " is not a base class of " #T);                      \
  static_assert(std::is_void_v<BASE> || ::sd::detail::RegisteredType<BASE>,                       \
                "registering " #T ": its base " #BASE " is not a registered component class");    \
  static_assert(std::is_same_v<::sd::detail::RegisteredBaseOf<T>, BASE>,                          \
                "registering " #T ": " #BASE " is not its nearest registered base class");

// Registers a concrete component type; BASE is the nearest registered class it derives from.
#define SD_REGISTER_COMPONENT_BASE(T, BASE)                                                                  \
  SD_DETAIL_CHECK_BASE(T, BASE)                                                                              \
  const ::sd::TypeInfo& T::StaticType() {                                                                    \
    static const ::sd::TypeInfo& info = ::sd::detail::MakeType<T>(#T, ::sd::detail::BaseType<BASE>(), true); \
    return info;                                                                                             \
  }                                                                                                          \
  SD_DETAIL_REGISTRAR(T)

// Registers a concrete component type under the nearest registered class it derives from.
#define SD_REGISTER_COMPONENT(T) SD_REGISTER_COMPONENT_BASE(T, ::sd::detail::RegisteredBaseOf<T>)

// Registers a type that scenes cannot create but whose fields and operations its subclasses share.
#define SD_REGISTER_ABSTRACT_BASE(T, BASE)                                    \
  SD_DETAIL_CHECK_BASE(T, BASE)                                               \
  const ::sd::TypeInfo& T::StaticType() {                                     \
    static const ::sd::TypeInfo& info =                                       \
        ::sd::detail::MakeType<T>(#T, ::sd::detail::BaseType<BASE>(), false); \
    return info;                                                              \
  }                                                                           \
  SD_DETAIL_REGISTRAR(T)
