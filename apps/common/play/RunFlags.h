#pragma once
// The flags every program that plays a scripted run reads the same way (the simulator, the
// desktop's screenshots): the saved game, the content folder, where to start, the seed, the bot
// and the advert changes.
#include <optional>
#include <string>

#include "apps/common/CommandLine.h"
#include "engine/ads/AdSettings.h"

namespace sd::sim {

struct RunFlags {
  bool* help = nullptr;  // --help, -h
  std::optional<std::string>* prefs = nullptr;
  std::optional<std::string>* assets = nullptr;
  int* start = nullptr;
  unsigned* seed = nullptr;
  std::string* bot = nullptr;  // one of BotFactories()
  ads::Overrides* ads = nullptr;
};

// Adds the flags whose fields are given.
void AddRunFlags(app::CommandLine& line, const RunFlags& fields);

}  // namespace sd::sim
