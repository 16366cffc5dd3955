// Watches the player's own records: a round's finishing time when it is a new best, and the ghost
// of the best run setting off with the race.
#include <cmath>

#include "apps/common/Extensions.h"
#include "engine/core/Engine.h"
#include "game/race/RaceRecord.h"

namespace sd::sim {
namespace {

class RecordObserver : public Observer {
 public:
  void SceneLoaded(int, nlohmann::json&) override {
    reported_ = false;
    ghostReported_ = false;
  }

  void AfterFrame(EventLog& log) override {
    const RaceRecord* record = RaceRecord::Instance.get();
    if (!record) return;
    if (!ghostReported_ && record->ghostStarted()) {
      ghostReported_ = true;
      log.Emit("ghost_started", {{"seconds", std::round(record->ghostDuration() * 10) / 10}});
    }
    const auto& result = record->result();
    if (reported_ || !result) return;
    reported_ = true;
    if (!result->best) return;
    // Times in milliseconds, as the store's float gives them.
    auto ms = [](float t) { return std::round(static_cast<double>(t) * 1000) / 1000; };
    nlohmann::json previous = nullptr;
    if (result->previous) previous = ms(*result->previous);
    log.Emit("best", {{"level", result->level},
                      {"round", result->round},
                      {"time", ms(result->time)},
                      {"previous", previous}});
  }

 private:
  bool reported_ = false, ghostReported_ = false;
};

const RegisterObserver records("records", [] { return std::make_unique<RecordObserver>(); });

}  // namespace
}  // namespace sd::sim
