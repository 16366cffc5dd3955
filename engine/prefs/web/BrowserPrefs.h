#pragma once
// The web build's preference store: the browser's local storage, one entry a key under
// "stickdash/" (see TextPrefs for the entry format and what happens to entries that cannot be
// read). When the browser gives the page no storage (turned off, or a private window that
// refuses it) one error is logged and the values live in memory for the visit.
#include <memory>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

std::unique_ptr<PrefsBackend> OpenBrowserPrefs();

}  // namespace sd
