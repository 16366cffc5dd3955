#pragma once
// Where preference values live. One backend is installed behind PlayerPrefs at a time: memory for
// tests, SQLite on desktop, browser storage on the web. Backends never throw; a failing write is
// logged by the backend and the game carries on.
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefValue.h"

namespace sd {

// A stored value that cannot be read as its type, as the store holds it.
struct UnreadableEntry {
  std::string key;
  std::string type;        // the type the row states: "int", "float", "string" or anything else
  std::string held;        // what the value really is: "integer", "real", "text", "blob" or "null"
  std::string stored;      // the value as text (the start of it)
  bool keptAside = false;  // moved out of the live values
};

// One change of a write of several keys, in the order the game made them.
struct PrefChange {
  enum class Kind { Set, Delete, DeleteAll };
  Kind kind = Kind::Set;
  std::string key;  // empty for DeleteAll
  PrefValue value;  // for Set
};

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
  // Applies the changes in order, all of them or none; true when the store holds them (durable
  // for backends that persist). The default applies them one by one, for backends that keep
  // nothing across runs.
  virtual bool Apply(const std::vector<PrefChange>& changes);
  // Every key with its value, sorted by key (byte order).
  virtual std::vector<PrefEntry> Entries() const = 0;
  // Moves the value under key out of the live values, unchanged, to where Unreadable lists it: for
  // a value the game found damaged (a float that is not a finite number, a value of another type
  // than the one it reads). It then reads as absent, and nothing written later destroys it. Every
  // backend that keeps values across runs overrides it; for the others forgetting is enough.
  virtual void SetAside(const std::string& key) { Delete(key); }
  // Values the store holds but cannot give as their type, sorted by key; none for most backends.
  virtual std::vector<UnreadableEntry> Unreadable() const { return {}; }
};

}  // namespace sd
