/*
 * Turns preference types into names and back, and values into diagnostic text. An unknown name
 * gives nullopt.
 */
#include "engine/prefs/PrefValue.h"

#include <fmt/format.h>

namespace sd {

const char* PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  // Reached only by a value outside the enum.
  return "int";
}

std::optional<PrefType> PrefTypeFromName(std::string_view name) {
  if (name == "int") return PrefType::Int;
  if (name == "float") return PrefType::Float;
  if (name == "string") return PrefType::String;
  return std::nullopt;
}

std::string PrefValueText(const PrefValue& v) {
  switch (TypeOf(v)) {
    case PrefType::Int: return fmt::format("{}", std::get<std::int32_t>(v));
    // fmt writes the shortest text that reads back as the same float, so 0.8f prints as 0.8.
    case PrefType::Float: return fmt::format("{}", std::get<float>(v));
    case PrefType::String: return fmt::format("\"{}\"", std::get<std::string>(v));
  }
  return {};
}

}  // namespace sd
