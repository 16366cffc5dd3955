#include "engine/prefs/sqlite/SqlitePrefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace sd {

namespace {

namespace fs = std::filesystem;

// Marks a database as ours ("SDPF"), so a foreign SQLite file at the path is never mistaken for
// a store and written into.
constexpr int kApplicationId = 0x53445046;
constexpr int kSchemaVersion = 1;

// The two tables a store holds, as SQLite keeps their definitions: a file holding anything else
// (a trigger, a view, an index, another table, one of these defined otherwise) was not made by
// this game and is never used, since what it holds could run on every write.
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    "  value"
    ") WITHOUT ROWID";
constexpr const char* kAsideTable =
    "CREATE TABLE prefs_aside (key TEXT NOT NULL, type TEXT, value, found INTEGER)";

// A table's definition as a statement that leaves an existing table alone.
std::string IfNotExists(const char* table) {
  std::string sql = table;
  return sql.insert(std::string_view("CREATE TABLE").size(), " IF NOT EXISTS");
}

std::string CreateSql() {
  return fmt::format(
      "BEGIN IMMEDIATE;"
      "{};"
      "PRAGMA application_id = {};"
      "PRAGMA user_version = {};"
      "COMMIT;",
      IfNotExists(kPrefsTable), kApplicationId, kSchemaVersion);
}

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& o) noexcept : stmt_(o.stmt_), rc_(o.rc_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    rc_ = o.rc_;
    return *this;
  }

  bool ok() const { return stmt_ != nullptr && rc_ == SQLITE_OK; }
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

  void BindText(int i, const std::string& s) const {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  std::string ColumnText(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
  }
  // Steps once; returns SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() const { return sqlite3_step(stmt_); }
  void Reset() const {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_MISUSE;
};

// Steps a statement of one write or read; when another run holds the file at that moment in a way
// the busy wait does not cover (a write started on an older snapshot), tries again for up to 2 s.
int StepRetrying(const Statement& s) {
  int rc = s.Step();
  for (int tries = 0; (rc & 0xff) == SQLITE_BUSY && tries < 400; ++tries) {
    sqlite3_reset(s.get());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rc = s.Step();
  }
  return rc;
}

// Resets a cached statement when the operation using it ends, however it ends.
struct ResetOnExit {
  const Statement& s;
  ~ResetOnExit() { s.Reset(); }
};

bool IsUnreadableCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Reads one row (key, type, value) into a value; nullopt when the row does not hold a value of
// its stated type (a file edited by hand).
std::optional<PrefValue> RowValue(const Statement& s, int typeCol, int valueCol) {
  auto type = PrefTypeFromName(s.ColumnText(typeCol));
  if (!type) return std::nullopt;
  int storage = sqlite3_column_type(s.get(), valueCol);
  switch (*type) {
    case PrefType::Int: {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      sqlite3_int64 v = sqlite3_column_int64(s.get(), valueCol);
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return PrefValue(static_cast<std::int32_t>(v));
    }
    case PrefType::Float:
      // SQLite keeps a NaN as NULL.
      if (storage == SQLITE_NULL) return PrefValue(std::numeric_limits<float>::quiet_NaN());
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
      if (const double d = sqlite3_column_double(s.get(), valueCol);
          std::isinf(d) || std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
        return PrefValue(static_cast<float>(d));
      return std::nullopt;  // beyond a float: kept aside rather than turned into something else
    case PrefType::String:
      if (storage != SQLITE_TEXT) return std::nullopt;
      return PrefValue(s.ColumnText(valueCol));
  }
  return std::nullopt;
}

enum class OpenOutcome { Ok, Unreadable, Failed };

// A file path as the path part of an SQLite URI.
std::string UriPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// True when the file exists and this process may not write it, or may not make the journal files
// beside it.
bool ReadOnlyFile(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return false;
  const fs::path parent = fs::path(path).parent_path();
  return ::access(path.c_str(), W_OK) != 0 || ::access(parent.empty() ? "." : parent.c_str(), W_OK) != 0;
}

// An integrity report as one line, for the log: "*** in database main ***\nPage 9: ..." becomes
// "Page 9: ...".
std::string OneLine(std::string text) {
  const std::string header = "*** in database main ***";
  if (text.rfind(header, 0) == 0) text.erase(0, header.size());
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  constexpr std::size_t kMax = 200;
  if (out.size() > kMax) out = out.substr(0, kMax) + "...";
  return out.empty() ? "failed integrity check" : out;
}

}  // namespace

struct SqlitePrefs::Db {
  sqlite3* db = nullptr;
  int lastCode = SQLITE_OK;  // of the step that made Open fail
  Statement get, upsert, remove, removeAll, list, begin, commit;

  ~Db() {
    // Statements first: sqlite3_close refuses to close with statements outstanding.
    get = {};
    upsert = {};
    remove = {};
    removeAll = {};
    list = {};
    begin = {};
    commit = {};
    sqlite3_close(db);
  }

  std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool Exec(const char* sql, int* rc = nullptr) {
    int r = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc) *rc = r;
    return r == SQLITE_OK;
  }

  // Runs a statement that yields one row of one column, as text.
  std::optional<std::string> QueryText(const char* sql, int* rc) {
    Statement s(db, sql);
    if (!s.ok()) {
      *rc = s.prepareCode();
      return std::nullopt;
    }
    *rc = s.Step();
    if (*rc != SQLITE_ROW) return std::nullopt;
    *rc = SQLITE_OK;
    return s.ColumnText(0);
  }

  // What went wrong, in words: SQLite's message for the connection, or the code's own text when the
  // connection has none ("not an error" after a failed step).
  std::string Explain(int code) const {
    std::string m = Message();
    if (m.empty() || m == "not an error") m = sqlite3_errstr(code);
    return m;
  }

  // Opens path as a store, creating the table in an empty database. On Unreadable or Failed,
  // reason says why. A read-only store is opened as it is on disk (nothing written, no journal
  // files made beside it) and offers only its listing.
  OpenOutcome Open(const std::string& path, std::string& reason, bool readOnly = false) {
    int rc = readOnly
                 ? sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                 : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      reason = Explain(rc);
      return OpenOutcome::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Nothing in the file runs: no triggers, no views, no functions called from its schema, no
    // writes to the schema tables themselves.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);

    auto fail = [&](int code) {
      lastCode = code;
      reason = Explain(code);
      return IsUnreadableCode(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed;
    };

    // The whole file is read here, so damage anywhere in it shows now rather than in the middle
    // of a race. The store is a few pages; this costs next to nothing.
    auto check = QueryText("PRAGMA quick_check", &rc);
    if (!check) return fail(rc);
    if (*check != "ok") {
      reason = OneLine(*check);
      return OpenOutcome::Unreadable;
    }

    auto objects = QueryText("SELECT count(*) FROM sqlite_schema", &rc);
    if (!objects) return fail(rc);
    const bool existing = *objects != "0";
    if (existing) {
      auto appId = QueryText("PRAGMA application_id", &rc);
      if (!appId) return fail(rc);
      if (*appId != std::to_string(kApplicationId)) {
        reason = "not a preference store of this game";
        return OpenOutcome::Unreadable;
      }
      Statement schema(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY rowid");
      if (!schema.ok()) return fail(schema.prepareCode());
      bool hasPrefs = false;
      while ((rc = schema.Step()) == SQLITE_ROW) {
        const std::string type = schema.ColumnText(0), name = schema.ColumnText(1),
                          sql = schema.ColumnText(2);
        const bool ours = type == "table" && ((name == "prefs" && sql == kPrefsTable) ||
                                              (name == "prefs_aside" && sql == kAsideTable));
        if (!ours) {
          reason =
              name == "prefs" || name == "prefs_aside"
                  ? fmt::format("its table '{}' is not laid out as this game makes it", name)
                  : fmt::format("it holds a {} '{}' that this game never makes", type, name.substr(0, 60));
          return OpenOutcome::Unreadable;
        }
        hasPrefs = hasPrefs || name == "prefs";
      }
      if (rc != SQLITE_DONE) return fail(rc);
      if (!hasPrefs) {
        reason = "it has no table of values";
        return OpenOutcome::Unreadable;
      }
    }

    if (readOnly) {
      list = Statement(db, "SELECT key, type, value FROM prefs ORDER BY key");
      if (!list.ok()) return fail(list.prepareCode());
      return OpenOutcome::Ok;
    }

    auto mode = QueryText("PRAGMA journal_mode = WAL", &rc);
    if (!mode) return fail(rc);
    if (*mode != "wal" && path != ":memory:") Log::Debug("prefs: '{}' uses journal mode {}", path, *mode);
    if (!Exec("PRAGMA synchronous = FULL", &rc)) return fail(rc);
    // A store already set up is only read here: opening writes nothing (so a full disk at launch
    // still plays from it).
    if (!existing && !Exec(CreateSql().c_str(), &rc)) {
      const OpenOutcome outcome = fail(rc);  // the message of the failed step, not of the rollback
      Exec("ROLLBACK");
      return outcome;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
      reason = "the file is read-only";
      return OpenOutcome::Failed;
    }

    get = Statement(db, "SELECT type, value FROM prefs WHERE key = ?1");
    upsert = Statement(db,
                       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
    remove = Statement(db, "DELETE FROM prefs WHERE key = ?1");
    removeAll = Statement(db, "DELETE FROM prefs");
    list = Statement(db, "SELECT key, type, value FROM prefs ORDER BY key");
    begin = Statement(db, "BEGIN IMMEDIATE");
    commit = Statement(db, "COMMIT");
    if (!get.ok() || !upsert.ok() || !remove.ok() || !removeAll.ok() || !list.ok() || !begin.ok() ||
        !commit.ok()) {
      reason = Message();
      return OpenOutcome::Failed;
    }
    return OpenOutcome::Ok;
  }

  // Moves the rows of these keys to the table prefs_aside, unchanged, with the time they were found,
  // in one transaction.
  bool MoveRowsAside(const std::vector<std::string>& keys) {
    if (!Exec("BEGIN IMMEDIATE") || !Exec(IfNotExists(kAsideTable).c_str())) {
      Exec("ROLLBACK");
      return false;
    }
    Statement move(db,
                   "INSERT INTO prefs_aside (key, type, value, found) "
                   "SELECT key, type, value, ?2 FROM prefs WHERE key = ?1");
    Statement drop(db, "DELETE FROM prefs WHERE key = ?1");
    for (const std::string& key : keys) {
      move.BindText(1, key);
      sqlite3_bind_int64(move.get(), 2, static_cast<sqlite3_int64>(std::time(nullptr)));
      drop.BindText(1, key);
      if (move.Step() != SQLITE_DONE || drop.Step() != SQLITE_DONE) {
        Exec("ROLLBACK");
        return false;
      }
      move.Reset();
      drop.Reset();
    }
    if (!Exec("COMMIT")) {
      Exec("ROLLBACK");
      return false;
    }
    return true;
  }

  // Rows whose value does not hold their stated type move to the table prefs_aside, unchanged,
  // with the time they were found: they then read as absent, and nothing written later (the
  // first-run set-up) replaces what they held. Returns one description per row moved.
  std::vector<std::string> KeepBadRowsAside() {
    std::vector<std::string> bad;
    {
      ResetOnExit reset{list};
      while (list.Step() == SQLITE_ROW)
        if (!RowValue(list, 1, 2)) bad.push_back(list.ColumnText(0));
    }
    if (bad.empty()) return {};
    std::vector<std::string> described;
    Statement show(
        db, "SELECT type, typeof(value), substr(CAST(value AS TEXT), 1, 40) FROM prefs WHERE key = ?1");
    for (const std::string& key : bad) {
      show.BindText(1, key);
      if (show.Step() == SQLITE_ROW)
        described.push_back(fmt::format("'{}' ({} holding {} '{}')", key, show.ColumnText(0),
                                        show.ColumnText(1), show.ColumnText(2)));
      show.Reset();
    }
    if (!MoveRowsAside(bad)) return {};
    return described;
  }
};

namespace {

// Renames path (and the journal files SQLite keeps beside it, which belong to it) to a name no
// file has yet. Returns the new name of the main file.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
  std::string base = fmt::format("{}.corrupt-{}", path, static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = fmt::format("{}-{}", base, n);
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
  }
  return target;
}

}  // namespace

SqlitePrefs::SqlitePrefs(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);

  std::string reason;
  auto db = std::make_unique<Db>();
  if (struct stat st; ::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Log::Error("prefs: cannot use '{}' as the store file ({}); settings will not be kept this run", path_,
               S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    InMemory();
    return;
  }
  if (ReadOnlyFile(path_)) {
    OpenReadOnly("is read-only");
    return;
  }
  // Journal files that opening makes and a failed opening leaves behind, empty, are removed.
  const bool hadWal = fs::exists(path_ + "-wal", ec), hadShm = fs::exists(path_ + "-shm", ec);
  OpenOutcome outcome = db->Open(path_, reason);
  // Other runs setting the file up or writing at this moment can hold it in ways SQLite's busy wait
  // does not cover (changing the journal mode, a read turned write): try again for a while.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (outcome == OpenOutcome::Failed && (db->lastCode & 0xff) == SQLITE_BUSY &&
         std::chrono::steady_clock::now() < giveUp) {
    db = std::make_unique<Db>();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    outcome = db->Open(path_, reason);
  }
  auto removeLeftovers = [&] {
    if (!hadWal && fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) == 0)
      fs::remove(path_ + "-wal", ec);
    if (!hadShm && !fs::exists(path_ + "-wal", ec)) fs::remove(path_ + "-shm", ec);
  };

  if (outcome == OpenOutcome::Unreadable) {
    db.reset();  // closes the file before it is moved
    std::string moveError;
    if (auto target = MoveAside(path_, moveError)) {
      setAside_ = *target;
      Log::Warning(
          "prefs: store file '{}' could not be read ({}); moved it to '{}' and started a fresh store", path_,
          reason, *target);
      db = std::make_unique<Db>();
      outcome = db->Open(path_, reason);
    } else {
      Log::Error(
          "prefs: store file '{}' could not be read ({}) and could not be moved aside ({}); left it "
          "untouched, "
          "settings will not be kept this run",
          path_, reason, moveError);
      outcome = OpenOutcome::Failed;
      reason.clear();
    }
  }

  if (outcome == OpenOutcome::Ok) {
    persistent_ = true;
    db_ = std::move(db);
    const std::vector<std::string> aside = db_->KeepBadRowsAside();
    if (!aside.empty()) {
      std::string list;
      for (const std::string& d : aside) list += (list.empty() ? "" : ", ") + d;
      Log::Warning(
          "prefs: {} stored value(s) in '{}' do not fit their type and were kept aside, unchanged, in its "
          "table prefs_aside; they read as absent: {}",
          aside.size(), path_, list);
    }
    return;
  }
  db.reset();
  removeLeftovers();
  // A store that is there but cannot be written now (a full disk, a size limit, an I/O error on a
  // write) is still read: its values are played with.
  const bool busy = reason.find("locked") != std::string::npos || reason.find("busy") != std::string::npos;
  if (!reason.empty() && !busy && !setAside_ && fs::file_size(path_, ec) > 0 && !ec) {
    OpenReadOnly(fmt::format("cannot be written ({})", reason));
    return;
  }
  if (!reason.empty()) {
    if (reason.find("locked") != std::string::npos) reason += ": another copy of the game may be using it";
    Log::Error("prefs: cannot use store file '{}' ({}); settings will not be kept this run", path_, reason);
  }
  InMemory();
}

void SqlitePrefs::InMemory() {
  std::string reason;
  auto db = std::make_unique<Db>();
  if (db->Open(":memory:", reason) == OpenOutcome::Ok) db_ = std::move(db);
}

void SqlitePrefs::OpenReadOnly(const std::string& state) {
  std::string reason;
  auto file = std::make_unique<Db>();
  // The last writes of a run that was killed may be in the journal beside the file, which a
  // file opened as it is on disk does not read: a copy of both, in the temporary folder, is read
  // instead (SQLite brings the journal's writes into the copy).
  std::error_code ec;
  std::optional<fs::path> copy;
  if (fs::file_size(path_ + "-wal", ec) > 0 && !ec) {
    const fs::path dir =
        fs::temp_directory_path(ec) /
        fmt::format("stickdash-prefs-{}-{}", ::getpid(), static_cast<long long>(std::time(nullptr)));
    if (!ec && fs::create_directory(dir, ec) && !ec) {
      copy = dir;
      fs::copy_file(path_, dir / "prefs.db", ec);
      if (!ec) fs::copy_file(path_ + "-wal", dir / "prefs.db-wal", ec);
      // The copies are this run's own to write (they keep the originals' permissions).
      for (const char* name : {"prefs.db", "prefs.db-wal"})
        if (!ec) fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
  }
  OpenOutcome outcome = OpenOutcome::Failed;
  std::string note;
  if (copy && !ec) {
    outcome = file->Open((*copy / "prefs.db").string(), reason);
  } else {
    if (copy)
      note =
          fmt::format("; its journal could not be copied to be read ({}), so its last writes may be missing",
                      ec.message());
    outcome = file->Open(path_, reason, true);
  }
  InMemory();
  if (outcome != OpenOutcome::Ok) {
    Log::Error(
        "prefs: store file '{}' {} and could not be read ({}); left it untouched, settings will not be kept "
        "this run",
        path_, state, reason);
    if (copy) fs::remove_all(*copy, ec);
    return;
  }
  // This run plays with the values the file holds, in memory.
  size_t count = 0;
  {
    ResetOnExit reset{file->list};
    while (file->list.Step() == SQLITE_ROW)
      if (auto v = RowValue(file->list, 1, 2)) {
        Set(file->list.ColumnText(0), *v);
        ++count;
      }
  }
  Log::Error(
      "prefs: store file '{}' {}; playing with the {} value(s) it holds, but nothing will be saved this "
      "run{}",
      path_, state, count, note);
  file.reset();  // closed before its copy is removed
  if (copy) fs::remove_all(*copy, ec);
}

SqlitePrefs::~SqlitePrefs() = default;

std::optional<PrefValue> SqlitePrefs::Get(const std::string& key) const {
  if (!db_) return std::nullopt;
  const Statement& s = db_->get;
  ResetOnExit reset{s};
  s.BindText(1, key);
  int rc = StepRetrying(s);
  if (rc == SQLITE_ROW) return RowValue(s, 0, 1);
  if (rc != SQLITE_DONE) Log::Error("prefs: could not read '{}' from '{}': {}", key, path_, db_->Message());
  return std::nullopt;
}

void SqlitePrefs::Set(const std::string& key, const PrefValue& value) {
  Apply({PrefChange{PrefChange::Kind::Set, key, value}});
}

void SqlitePrefs::Delete(const std::string& key) { Apply({PrefChange{PrefChange::Kind::Delete, key, {}}}); }

void SqlitePrefs::DeleteAll() { Apply({PrefChange{PrefChange::Kind::DeleteAll, {}, {}}}); }

bool SqlitePrefs::Apply(const std::vector<PrefChange>& changes) {
  if (!db_ || changes.empty()) return db_ != nullptr;
  Db& d = *db_;
  auto fail = [&](const PrefChange& c, int rc) {
    const std::string why = d.Explain(rc);
    d.Exec("ROLLBACK");
    // Said once until a write succeeds again, so a full disk does not fill the log.
    if (!writeFailing_) {
      const std::string what = c.kind == PrefChange::Kind::DeleteAll ? "erase the stored values"
                               : c.kind == PrefChange::Kind::Delete  ? fmt::format("delete '{}'", c.key)
                                                                     : fmt::format("store '{}'", c.key);
      const std::string more =
          changes.size() > 1 ? fmt::format(" (nor the {} other change(s) made with it)", changes.size() - 1)
                             : std::string();
      Log::Error("prefs: could not {} in '{}'{}: {}", what, path_, more, why);
    }
    writeFailing_ = true;
    return false;
  };
  if (const int rc = StepRetrying(d.begin); rc != SQLITE_DONE) {
    d.begin.Reset();
    return fail(changes.front(), rc);
  }
  d.begin.Reset();
  for (const PrefChange& c : changes) {
    const Statement& s = c.kind == PrefChange::Kind::Set      ? d.upsert
                         : c.kind == PrefChange::Kind::Delete ? d.remove
                                                              : d.removeAll;
    ResetOnExit reset{s};
    if (c.kind != PrefChange::Kind::DeleteAll) s.BindText(1, c.key);
    if (c.kind == PrefChange::Kind::Set) {
      sqlite3_bind_text(s.get(), 2, PrefTypeName(TypeOf(c.value)), -1, SQLITE_STATIC);
      switch (TypeOf(c.value)) {
        case PrefType::Int: sqlite3_bind_int64(s.get(), 3, std::get<std::int32_t>(c.value)); break;
        case PrefType::Float:
          sqlite3_bind_double(s.get(), 3, static_cast<double>(std::get<float>(c.value)));
          break;
        case PrefType::String: s.BindText(3, std::get<std::string>(c.value)); break;
      }
    }
    if (const int rc = s.Step(); rc != SQLITE_DONE) return fail(c, rc);
  }
  if (const int rc = StepRetrying(d.commit); rc != SQLITE_DONE) {
    d.commit.Reset();
    return fail(changes.back(), rc);
  }
  d.commit.Reset();
  writeFailing_ = false;
  return true;
}

void SqlitePrefs::SetAside(const std::string& key) {
  if (!db_ || !db_->MoveRowsAside({key}))
    Log::Error("prefs: could not keep '{}' aside in '{}': {}", key, path_, db_ ? db_->Message() : "no store");
}

std::vector<PrefEntry> SqlitePrefs::Entries() const {
  std::vector<PrefEntry> out;
  if (!db_) return out;
  const Statement& s = db_->list;
  ResetOnExit reset{s};
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    if (auto v = RowValue(s, 1, 2)) out.push_back({s.ColumnText(0), std::move(*v)});
  }
  if (rc != SQLITE_DONE) Log::Error("prefs: could not list the keys in '{}': {}", path_, db_->Message());
  return out;
}

std::vector<UnreadableEntry> SqlitePrefs::Unreadable() const {
  std::vector<UnreadableEntry> out;
  if (!db_) return out;
  auto collect = [&](const char* sql, bool aside) {
    Statement s(db_->db, sql);
    if (!s.ok()) return;  // no prefs_aside table: nothing was ever kept aside
    while (s.Step() == SQLITE_ROW) {
      if (!aside && RowValue(s, 1, 4)) continue;
      out.push_back({s.ColumnText(0), s.ColumnText(1), s.ColumnText(2), s.ColumnText(3), aside});
    }
  };
  constexpr const char* kColumns = "key, type, typeof(value), substr(CAST(value AS TEXT), 1, 200), value";
  collect(fmt::format("SELECT {} FROM prefs_aside ORDER BY key, found", kColumns).c_str(), true);
  collect(fmt::format("SELECT {} FROM prefs ORDER BY key", kColumns).c_str(), false);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return out;
}

}  // namespace sd
