/*
 * Names the player's sound states for the registry; the unnamed pointer parameter only selects the
 * overload.
 */
#pragma once
#include <vector>

#include "engine/core/Registry.h"

// The player's own sound.
enum class SoundPlayerState : int { none = 0, run = 1, hurt = 2 };

inline std::vector<sd::EnumEntry> sd_enum_entries(SoundPlayerState*) {
  return {{"none", 0}, {"run", 1}, {"hurt", 2}};
}
