#pragma once
// A field value that names an operation to call by name later (course events and the like).
// Scene files are checked when they load: a name that no registered type has as an operation
// is an error naming the file, the object and the field. An empty name means "none".
// Written as "Name", or as {"op": "Name", "arg": value} for an operation that takes a bool, a
// number or a text.
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Registry.h"

namespace sd {

struct OperationName {
  std::string name;
  OpArg arg;  // none unless the scene gives one

  OperationName() = default;
  OperationName(std::string n) : name(std::move(n)) {}  // NOLINT: implicit by design
  OperationName(const char* n) : name(n) {}             // NOLINT: implicit by design

  bool empty() const { return name.empty(); }
  friend bool operator==(const OperationName& a, const OperationName& b) {
    return a.name == b.name && a.arg.index() == b.arg.index() && ArgText(a.arg) == ArgText(b.arg);
  }

 private:
  static std::string ArgText(const OpArg& a) {
    WriteContext none;
    return ArgToJson(a, none).dump();
  }
};

template <>
struct FieldTraits<OperationName> {
  static std::string Name() { return "operation name"; }
  static void Read(const json& v, OperationName& out, LoadContext& ctx) {
    out.arg = {};
    if (v.is_object() && v.contains("op") && v["op"].is_string()) {
      out.name = v["op"].get<std::string>();
      for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "op" && it.key() != "arg")
          ctx.Error("unknown key \"" + it.key() + "\" in an operation");
      if (v.contains("arg")) {
        const json& a = v["arg"];
        if (a.is_boolean())
          out.arg = a.get<bool>();
        else if (a.is_number_integer()) {
          long long n = 0;
          if (detail::ReadInteger(a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n,
                                  ctx))
            out.arg = static_cast<int>(n);
        } else if (a.is_number()) {
          if (detail::FitsFloat(a.get<double>()))
            out.arg = static_cast<float>(a.get<double>());
          else
            ctx.Error("number " + detail::NumberText(a.get<double>()) + " is beyond the range of a float");
        } else if (a.is_string())
          out.arg = a.get<std::string>();
        else
          ctx.Error("an operation's \"arg\" must be a bool, a number or a text");
      }
    } else if (v.is_string()) {
      out.name = v.get<std::string>();
    } else {
      ctx.Error("expected an operation name (a text, or {\"op\": name, \"arg\": value}), found " +
                JsonTypeName(v));
      return;
    }
    if (!out.name.empty() && !Registry::Get().AnyTypeHasOp(out.name))
      ctx.Error("no registered type has an operation '" + out.name + "'");
  }
  static json Write(const OperationName& v, WriteContext& ctx) {
    if (std::holds_alternative<std::monostate>(v.arg)) return v.name;
    return {{"op", v.name}, {"arg", ArgToJson(v.arg, ctx)}};
  }
  static void Copy(const OperationName& s, OperationName& d, const CloneMap&) { d = s; }
};

}  // namespace sd
