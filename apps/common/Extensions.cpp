/*
 * Keeps each name-to-factory table in a function-local static, built on first use, so registration
 * objects in other files can fill it during static initialisation in whatever order they run.
 */
#include "apps/common/Extensions.h"

namespace sd::sim {

std::map<std::string, ObserverFactory>& ObserverFactories() {
  static std::map<std::string, ObserverFactory> m;
  return m;
}

std::map<std::string, BotFactory>& BotFactories() {
  static std::map<std::string, BotFactory> m;
  return m;
}

namespace {
// Never touches the screen.
class IdleBot : public Bot {
 public:
  bool FingerDown() override { return false; }
};
const RegisterBot idle("idle", [] { return std::make_unique<IdleBot>(); });
}  // namespace

}  // namespace sd::sim
