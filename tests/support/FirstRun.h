#pragma once
// What the first-run initialisation leaves in a fresh preference store, as the store dump
// prints it.
#include <nlohmann/json.hpp>

namespace sdtest {

inline nlohmann::json FirstRunDump() {
  auto i = [](int v) { return nlohmann::json{{"type", "int"}, {"value", v}}; };
  auto f = [](double v) { return nlohmann::json{{"type", "float"}, {"value", v}}; };
  return {{"firstPlayGame", i(1)}, {"MusicVolum", f(0.5)},  {"SoundVolum", f(0.8)},
          {"LevelMax", i(0)},      {"skinSellect-1", i(2)}, {"skinSellect-2", i(2)},
          {"skinSellect-3", i(2)}, {"skinSellect-4", i(2)}, {"skinSellect-5", i(2)}};
}

}  // namespace sdtest
