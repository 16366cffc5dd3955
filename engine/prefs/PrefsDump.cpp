#include "engine/prefs/PrefsDump.h"

#include <fmt/format.h>

#include <cmath>

namespace sd {

namespace {

nlohmann::json FloatJson(float f) {
  std::string text = fmt::format("{}", f);
  if (!std::isfinite(f)) return text;
  // The shortest text that reads back as f, read as a double (parse is independent of the C
  // locale): the dump then shows 0.8, and a reader that narrows it to float gets f again.
  return nlohmann::json::parse(text).get<double>();
}

}  // namespace

nlohmann::json DumpPrefs(const PrefsBackend& backend) {
  nlohmann::json out = nlohmann::json::object();
  for (const PrefEntry& e : backend.Entries()) {
    nlohmann::json value;
    switch (TypeOf(e.value)) {
      case PrefType::Int: value = std::get<std::int32_t>(e.value); break;
      case PrefType::Float: value = FloatJson(std::get<float>(e.value)); break;
      case PrefType::String: value = std::get<std::string>(e.value); break;
    }
    out[e.key] = {{"type", PrefTypeName(TypeOf(e.value))}, {"value", std::move(value)}};
  }
  // Values that cannot be read are shown as they are held, beside any live value of their key.
  for (const UnreadableEntry& u : backend.Unreadable()) {
    nlohmann::json& slot = out[u.key]["unreadable"];
    slot.push_back({{"type", u.type}, {"held", u.held}, {"stored", u.stored}, {"keptAside", u.keptAside}});
  }
  return out;
}

std::string DumpText(const nlohmann::json& doc) {
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sd
