#pragma once
// Extension points of the event log and of scripted play: observers that watch the game after
// every frame and turn what they see into events (the simulator's and the web page's), and bots
// that drive the finger. Both register by name from their own file, so the game code carries
// nothing for the simulator.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "apps/common/EventLog.h"

namespace sd::sim {

class Observer {
 public:
  virtual ~Observer() = default;
  // After every frame (scene loads included).
  virtual void AfterFrame(EventLog&) {}
  // Right after a scene with this build index was created: may add fields to its
  // "scene_loaded" event.
  virtual void SceneLoaded(int /*buildIndex*/, nlohmann::json& /*fields*/) {}
};

class Bot {
 public:
  virtual ~Bot() = default;
  // Once, before the first frame: the run's seed, for a bot that draws numbers of its own.
  virtual void Seed(unsigned /*seed*/) {}
  // Whether the finger is down for the coming frame.
  virtual bool FingerDown() = 0;
};

using ObserverFactory = std::function<std::unique_ptr<Observer>()>;
using BotFactory = std::function<std::unique_ptr<Bot>()>;

std::map<std::string, ObserverFactory>& ObserverFactories();
std::map<std::string, BotFactory>& BotFactories();

struct RegisterObserver {
  RegisterObserver(const std::string& name, ObserverFactory f) { ObserverFactories()[name] = std::move(f); }
};
struct RegisterBot {
  RegisterBot(const std::string& name, BotFactory f) { BotFactories()[name] = std::move(f); }
};

}  // namespace sd::sim
