#pragma once
// The simulator's event log: one JSON object a line, each with "t" (unscaled seconds),
// "frame" and "event".
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace sd::sim {

class EventLog {
 public:
  using Listener = std::function<void(const nlohmann::json& event)>;

  // `out` may be null: events are then only passed to listeners.
  explicit EventLog(std::ostream* out) : out_(out) {}

  void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  long long count() const { return count_; }

 private:
  std::ostream* out_;
  std::vector<Listener> listeners_;
  long long count_ = 0;
};

}  // namespace sd::sim
