#pragma once
// The web build's preference store: one entry a key under "stickdash/" (see TextPrefs for the
// entry format and what happens to entries that cannot be read), in the browser's IndexedDB
// (opened and read by the page before the game starts; each write of the game one transaction
// with strict durability). Without IndexedDB, in local storage. Local storage that is full is
// still read, with one message that new progress cannot be kept; when the browser gives the page
// no storage at all (turned off, or a private window that refuses it) one error is logged and the
// values live in memory for the visit.
#include <memory>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

std::unique_ptr<PrefsBackend> OpenBrowserPrefs();

}  // namespace sd
