#pragma once
#include <nlohmann/json.hpp>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

// Every key of the store, sorted by key: {"LevelMax": {"type": "int", "value": 0}, ...}.
// Floats print in their shortest exact form (0.8, not 0.800000011920929); a NaN or an infinity,
// which JSON cannot hold, prints as the text "nan", "inf" or "-inf". A value the store holds but
// cannot read as its type is listed under its key's "unreadable":
// {"LevelMax": {"unreadable": [{"type": "int", "held": "text", "stored": "ten", "keptAside": true}]}}.
// Texts need not be valid UTF-8: print the document with DumpText.
nlohmann::json DumpPrefs(const PrefsBackend& backend);
// One line of JSON; bytes that are not UTF-8 become U+FFFD.
std::string DumpText(const nlohmann::json& doc);

}  // namespace sd
