#pragma once
// A field value that names an operation to call by name later (course events and the like).
// Scene files are checked when they load: a name that no registered type has as an operation
// is an error naming the file, the object and the field. An empty name means "none".
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Registry.h"

namespace sd {

struct OperationName {
  std::string name;

  OperationName() = default;
  OperationName(std::string n) : name(std::move(n)) {}  // NOLINT: implicit by design
  OperationName(const char* n) : name(n) {}             // NOLINT: implicit by design

  bool empty() const { return name.empty(); }
  friend bool operator==(const OperationName&, const OperationName&) = default;
};

template <>
struct FieldTraits<OperationName> {
  static std::string Name() { return "operation name"; }
  static void Read(const json& v, OperationName& out, LoadContext& ctx) {
    if (!v.is_string()) {
      ctx.Error("expected an operation name (a text), found " + JsonTypeName(v));
      return;
    }
    out.name = v.get<std::string>();
    if (!out.name.empty() && !Registry::Get().AnyTypeHasOp(out.name))
      ctx.Error("no registered type has an operation '" + out.name + "'");
  }
  static json Write(const OperationName& v, WriteContext&) { return v.name; }
  static void Copy(const OperationName& s, OperationName& d, const CloneMap&) { d = s; }
};

}  // namespace sd
