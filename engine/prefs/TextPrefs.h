#pragma once
// A preference backend over a store of text values under text keys: the browser's local storage
// in the web build. The store may be shared with other programs (every page of a site shares one
// local storage), so this backend only reads, writes and deletes the keys that start with its
// prefix.
//
// Each value is kept as one entry, "<prefix><key>" -> "<type>:<value>", with the type "i", "f"
// or "s" and the value as text (floats with enough digits to come back bit for bit). Bytes that
// the store cannot hold as text (NUL, invalid UTF-8) and '%' are written as %XX, so any key and
// any value survive, and readable ones stay readable in the browser's tools.
//
// All entries are read once when the backend is made; reads are then served from memory and
// every write goes to the store at once. A write of several keys (Apply) is one transaction of a
// store that has them (IndexedDB); on one that has not (local storage) it is first written whole
// to a journal entry, "<prefix>%journal", which the next opening applies when a kill stopped the
// write part way, so it is kept whole or not at all either way. An entry that cannot be read is set aside
// under
// "<prefix>corrupt:<key>" with one warning naming it, and reads as absent. When the store refuses
// a write (full, or turned off by the user), one error is logged and the values live in memory
// for the rest of the run.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

// Text keys and values: valid UTF-8 with no NUL byte, as the callers guarantee.
class TextStore {
 public:
  virtual ~TextStore() = default;
  virtual std::vector<std::string> Keys() const = 0;
  virtual std::optional<std::string> Get(const std::string& key) const = 0;
  // False with `error` set when the store refused the value.
  virtual bool Set(const std::string& key, const std::string& value, std::string& error) = 0;
  virtual void Remove(const std::string& key) = 0;
  // Whether the writes between Begin and Commit reach the disk together or not at all.
  virtual bool Atomic() const { return false; }
  virtual void Begin() {}
  // False with `error` set when the store refused the writes (all of them).
  virtual bool Commit(std::string& /*error*/) { return true; }
};

class TextPrefs final : public PrefsBackend {
 public:
  TextPrefs(std::unique_ptr<TextStore> store, std::string prefix);

  std::optional<PrefValue> Get(const std::string& key) const override;
  void Set(const std::string& key, const PrefValue& value) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  bool Apply(const std::vector<PrefChange>& changes) override;
  std::vector<PrefEntry> Entries() const override;
  void SetAside(const std::string& key) override;

  // False once the store has refused a write: values are then kept in memory only.
  bool persistent() const { return persistent_; }
  // The store is known to refuse writes (the opener said so): no further message when it does.
  // Writes are still tried, in case room is made.
  void KeepInMemory() { persistent_ = false; }

  // The entry text of a value and back (nullopt for text that is not a value).
  static std::string Encode(const PrefValue& value);
  static std::optional<PrefValue> Decode(const std::string& text);
  // Any bytes as valid UTF-8 with no NUL, and back (nullopt for a broken %XX).
  static std::string Escape(const std::string& bytes);
  static std::optional<std::string> Unescape(const std::string& text);

 private:
  bool Write(const std::string& key, const std::string& text);
  void Refused(const std::string& what, const std::string& error);
  void Change(const PrefChange& c);

  std::unique_ptr<TextStore> store_;
  std::string prefix_;
  std::map<std::string, PrefValue> values_;
  bool persistent_ = true;
};

}  // namespace sd
