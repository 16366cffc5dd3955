#pragma once
// A value held in the preference store: a 32-bit signed integer, a 32-bit float or a text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sd {

// The alternatives' order is the order of PrefType.
using PrefValue = std::variant<std::int32_t, float, std::string>;

enum class PrefType { Int = 0, Float = 1, String = 2 };

inline PrefType TypeOf(const PrefValue& v) { return static_cast<PrefType>(v.index()); }

// "int", "float" or "string": the names used in the store file and in dumps.
const char* PrefTypeName(PrefType type);
std::optional<PrefType> PrefTypeFromName(std::string_view name);

// A value as one line of text, for diagnostics: 5, 0.8, "text".
std::string PrefValueText(const PrefValue& v);

struct PrefEntry {
  std::string key;
  PrefValue value;
};

}  // namespace sd
