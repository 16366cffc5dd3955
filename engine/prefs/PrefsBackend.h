#pragma once
// Where preference values live. One backend is installed behind PlayerPrefs at a time: memory for
// tests, SQLite on desktop, browser storage on the web. Backends never throw; a failing write is
// logged by the backend and the game carries on.
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefValue.h"

namespace sd {

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  // The value under key with the type it was stored with, or nullopt when the key is absent.
  virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
  // Stores value under key, replacing any earlier value of any type. Durable when it returns
  // (for backends that persist at all).
  virtual void Set(const std::string& key, const PrefValue& value) = 0;
  virtual bool Has(const std::string& key) const { return Get(key).has_value(); }
  // Removing an absent key does nothing.
  virtual void Delete(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Every key with its value, sorted by key (byte order).
  virtual std::vector<PrefEntry> Entries() const = 0;
};

}  // namespace sd
