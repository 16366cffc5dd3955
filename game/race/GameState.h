#pragma once
#include <vector>

#include "engine/core/Registry.h"

// State of a round in a level scene.
enum class GameState : int { non = 0, playing = 1, win = 2, loss = 3 };

inline std::vector<sd::EnumEntry> sd_enum_entries(GameState*) {
  return {{"non", 0}, {"playing", 1}, {"win", 2}, {"loss", 3}};
}
