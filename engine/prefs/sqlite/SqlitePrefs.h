#pragma once
// The desktop preference store: one SQLite file, one row per key. Every write (one key, or the
// several of an Apply) is one transaction and is on disk when it returns.
//
// Opening never fails outright. A file that is not a readable store (not SQLite, damaged, or a
// database of some other program) is renamed to "<path>.corrupt-<unix time>" with one warning
// naming both paths, and a fresh store is created in its place. When no store can be created at
// all (no permission, the path is a folder, ...) an error is logged and the values live in memory
// for this run. A file this process may not write is read, not changed: its values are used for
// this run, with one message, and no journal file is made beside it. Rows whose value does not
// hold their stated type (an integer beyond 32 bits, a text under "int") are moved, unchanged, to
// the table prefs_aside with one warning naming them.
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

class SqlitePrefs final : public PrefsBackend {
 public:
  // Creates missing parent folders.
  explicit SqlitePrefs(std::string path);
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  std::optional<PrefValue> Get(const std::string& key) const override;
  void Set(const std::string& key, const PrefValue& value) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  // One SQLite transaction: on disk when it returns true, not there at all otherwise.
  bool Apply(const std::vector<PrefChange>& changes) override;
  std::vector<PrefEntry> Entries() const override;
  void SetAside(const std::string& key) override;

  const std::string& path() const { return path_; }
  // False when the file could not be used and values are kept in memory only.
  bool persistent() const { return persistent_; }
  // Where an unreadable file found at the path was moved, when that happened on opening.
  const std::optional<std::string>& setAsidePath() const { return setAside_; }

  // Values found unreadable: rows kept aside (now or on an earlier opening) and rows of the live
  // table that do not hold their type.
  std::vector<UnreadableEntry> Unreadable() const override;

 private:
  void InMemory();
  // Plays this run from the values of a file that cannot be written (`state` says why, as "is
  // read-only"), in memory.
  void OpenReadOnly(const std::string& state);
  struct Db;
  bool writeFailing_ = false;
  std::string path_;
  bool persistent_ = false;
  std::optional<std::string> setAside_;
  std::unique_ptr<Db> db_;
};

}  // namespace sd
