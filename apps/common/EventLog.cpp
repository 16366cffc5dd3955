#include "apps/common/EventLog.h"

#include "engine/core/Time.h"

namespace sd::sim {

void EventLog::Emit(const std::string& kind, nlohmann::json fields) {
  nlohmann::ordered_json line;
  line["t"] = std::round(Time::unscaledTime() * 1e6) / 1e6;
  line["frame"] = Time::frameCount();
  line["event"] = kind;
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  ++count_;
  // Texts from the game need not be UTF-8 (a stored value); such bytes print as U+FFFD.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (out_) *out_ << text << '\n' << std::flush;
  const nlohmann::json plain = nlohmann::json::parse(text);
  auto listeners = listeners_;
  for (auto& l : listeners) l(plain);
}

}  // namespace sd::sim
