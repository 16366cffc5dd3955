#pragma once
#include <nlohmann/json.hpp>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

// Every key of the store, sorted by key: {"LevelMax": {"type": "int", "value": 0}, ...}.
// Floats print in their shortest exact form (0.8, not 0.800000011920929); a NaN or an infinity,
// which JSON cannot hold, prints as the text "nan", "inf" or "-inf".
nlohmann::json DumpPrefs(const PrefsBackend& backend);

}  // namespace sd
