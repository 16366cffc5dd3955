#pragma once
// The game's preference store: typed values under text keys, kept across runs by the installed
// backend. The store, its observers and its open transactions are the current world's: a new
// world starts with an empty in-memory store until the program installs its own. Main thread only.
//
// A typed read of a key stored under another type returns the default, as does a read of an
// absent key. Every write goes to the backend at once, unless a PrefsTransaction is open.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

class PlayerPrefs {
 public:
  // Called after every SetInt/SetFloat/SetString with the key and the value stored (once the store
  // holds it: never for a write the store refused).
  using WriteObserver = std::function<void(const std::string& key, const PrefValue& value)>;
  // Called after every DeleteKey with its key, and after DeleteAll with nullopt; also when
  // the key was absent.
  using DeleteObserver = std::function<void(const std::optional<std::string>& key)>;

  static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
  static void SetInt(const std::string& key, std::int32_t value);
  static float GetFloat(const std::string& key, float defaultValue = 0.f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);

  // Rises with every write and delete: a reader that keeps a value on show can tell cheaply,
  // once a frame, whether the store may have changed under it.
  static std::uint64_t revision();

  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Installs the store; nullptr installs an empty MemoryPrefs (the store before any call).
  static void SetBackend(std::unique_ptr<PrefsBackend> backend);
  static PrefsBackend& Backend();

  // An empty function removes the observer.
  static void SetWriteObserver(WriteObserver observer);
  static void SetDeleteObserver(DeleteObserver observer);
};

// A write of several keys that the store keeps whole or not at all. Every SetInt, SetFloat,
// SetString, DeleteKey and DeleteAll made while one lives is held back, and handed to the store
// as one change when the outermost one ends; reads in the meantime see the held writes. The
// observers hear of each write, in order, once the store holds them all.
//
//   {
//     sd::PrefsTransaction buy;
//     DataCache::NumCoin(DataCache::NumCoin() - price);
//     DataCache::SetSkinSellect(id, 2);
//   }  // both stored here, or neither
class PrefsTransaction {
 public:
  PrefsTransaction();
  ~PrefsTransaction();
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;
};

}  // namespace sd
