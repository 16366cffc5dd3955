/*
 * Checks the preference stores and the code around them. One set of awkward values is written to
 * and read back from three backends through their shared interface, and the SQLite store is then
 * opened on damaged, foreign, empty, blocked and locked files. The facade tests drive static calls
 * whose backend and observers are process-wide, so their fixture installs a fresh memory store
 * before each test and clears everything afterwards. Transactions, refused writes and observer
 * order are judged by comparing what the facade reports with what the backend holds. The last
 * tests pin the JSON dump and the default file location.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/device/Pcg32.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsPath.h"
#include "engine/prefs/TextPrefs.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"
#include "tests/engine/MemoryTextStore.h"
#include "tests/engine/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::PrefValue;
using sd::testing::TempDir;

// Binary mode keeps the bytes as they are on disk, nulls included. A file that cannot be opened
// gives an empty string, not an error, so callers that need content must check for it.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller opens a store on it.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Equality that tells floats apart by their bits: -0 from 0, and NaN equal to NaN.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  // Checking the held type first means std::get<float> below cannot throw, and an int 5 never
  // equals a float 5.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    // Two NaNs match whatever their payload bits are; a NaN against a number does not.
    if (std::isnan(*fa)) return std::isnan(fb);
    // With ==, -0.0f and 0.0f would be equal. Their sign bits differ, so comparing the bytes
    // catches a store that drops the sign.
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

// --- Every backend -------------------------------------------------------------------------------

struct BackendKind {
  // Also used as the last part of the test name, so it may hold only letters and digits.
  const char* name;
  // Gets the test's own folder, so a store that needs a file puts it there and no two tests share
  // one.
  std::function<std::unique_ptr<sd::PrefsBackend>(const TempDir&)> make;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const BackendKind& k, std::ostream* os) { *os << k.name; }

// GoogleTest sets the parameter before it constructs the fixture, which is why GetParam() can be
// used in a member initializer.
class BackendTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  // Declared before the store on purpose of lifetime: members are destroyed in reverse, so the
  // store closes its file before the folder object goes.
  TempDir dir;
  std::unique_ptr<sd::PrefsBackend> store = GetParam().make(dir);
};

// Each TEST_P of BackendTest runs once for each kind listed here, under names such as
// Backends/BackendTest.ASetReplacesTheValueAndItsType/Sqlite. A new backend joins all of these
// tests by one more entry.
INSTANTIATE_TEST_SUITE_P(
    Backends, BackendTest,
    ::testing::Values(
        BackendKind{"Memory", [](const TempDir&) { return std::make_unique<sd::MemoryPrefs>(); }},
        BackendKind{"Sqlite",
                    [](const TempDir& d) { return std::make_unique<sd::SqlitePrefs>(d / "prefs.db"); }},
        BackendKind{"Text",
                    [](const TempDir&) {
                      return std::make_unique<sd::TextPrefs>(std::make_unique<sd::testing::MemoryTextStore>(),
                                                             "stickdash/");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Built once, on the first call, and shared by reference. The keys must stay distinct: tests
// compare a store's entry count with the size of this list, and a duplicate key would make the
// store one short. The entry "s.nul" passes its length, 3, because a plain literal would end at
// the null and store just "a".
const std::vector<sd::PrefEntry>& AwkwardEntries() {
  static const std::vector<sd::PrefEntry> entries = {
      {"", std::string("empty key")},
      {"LevelMax", std::int32_t{29}},
      {"MusicVolum", 0.1f},  // not exact in binary: any trip through decimal text loses it
      {"a'b\"; DROP TABLE prefs; --", std::string("quotes in the key")},
      {"i.max", std::numeric_limits<std::int32_t>::max()},
      {"i.min", std::numeric_limits<std::int32_t>::min()},
      {"f.denormal", std::numeric_limits<float>::denorm_min()},
      {"f.max", std::numeric_limits<float>::max()},
      {"f.nan", std::numeric_limits<float>::quiet_NaN()},
      {"f.negzero", -0.0f},
      {"f.neginf", -std::numeric_limits<float>::infinity()},
      {"s.empty", std::string()},
      {"s.nul", std::string("a\0b", 3)},
      {"s.long", std::string(100000, 'x')},
      {"s.utf8", std::string("\xc3\xa9t\xc3\xa9 \xe2\x98\x83")},
      {"skinSellect-3", std::int32_t{2}},
      {"\xe2\x98\x83 key", std::int32_t{-7}},
  };
  return entries;
}

// All values are written before the first is read, so a write that disturbs another key's value
// shows up too.
TEST_P(BackendTest, EveryValueComesBackExactlyWithItsType) {
  for (const auto& e : AwkwardEntries()) store->Set(e.key, e.value);
  for (const auto& e : AwkwardEntries()) {
    SCOPED_TRACE(e.key);
    auto got = store->Get(e.key);
    // ASSERT, not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(SameValue(*got, e.value)) << sd::PrefValueText(*got) << " vs " << sd::PrefValueText(e.value);
    EXPECT_TRUE(store->Has(e.key));
  }
  EXPECT_FALSE(store->Get("absent").has_value());
  EXPECT_FALSE(store->Has("absent"));
  EXPECT_FALSE(store->Has("levelmax")) << "keys are case-sensitive";

  // std::string compares bytes as unsigned values, so the empty key comes first, capitals come
  // before small letters, and the key that starts with byte 0xe2 comes last. A backend that sorts
  // by locale or ignores case would fail here.
  auto entries = store->Entries();
  ASSERT_EQ(entries.size(), AwkwardEntries().size());
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
}

// The type changes from int to string to float under one key. Comparing PrefValues compares the
// held type as well, and the final count of 1 shows that no entry of an earlier type stays behind.
TEST_P(BackendTest, ASetReplacesTheValueAndItsType) {
  store->Set("k", std::int32_t{5});
  store->Set("k", std::string("five"));
  EXPECT_EQ(store->Get("k"), PrefValue(std::string("five")));
  store->Set("k", 5.5f);
  EXPECT_EQ(store->Get("k"), PrefValue(5.5f));
  EXPECT_EQ(store->Entries().size(), 1u);
}

// Deleting a key that was never written must change nothing. The write after DeleteAll shows that
// the store stays usable and was not just closed or dropped.
TEST_P(BackendTest, DeleteRemovesOneKeyAndDeleteAllEveryKey) {
  store->Set("a", std::int32_t{1});
  store->Set("b", std::int32_t{2});
  store->Set("c", std::int32_t{3});
  store->Delete("b");
  store->Delete("never-written");
  EXPECT_FALSE(store->Has("b"));
  EXPECT_EQ(store->Get("a"), PrefValue(std::int32_t{1}));
  EXPECT_EQ(store->Entries().size(), 2u);

  store->DeleteAll();
  EXPECT_TRUE(store->Entries().empty());
  EXPECT_FALSE(store->Has("a"));
  store->Set("a", std::int32_t{9});
  EXPECT_EQ(store->Get("a"), PrefValue(std::int32_t{9}));
}

// --- The SQLite file -----------------------------------------------------------------------------

TEST(SqlitePrefs, WritesAreCommittedAtOnceAndSurviveReopening) {
  TempDir dir;
  // Neither folder exists yet, so the store has to create the whole chain before it can open the
  // file.
  const std::string path = dir / "nested/folders/prefs.db";
  {
    sd::SqlitePrefs first(path);
    EXPECT_TRUE(first.persistent());
    for (const auto& e : AwkwardEntries()) first.Set(e.key, e.value);
    first.Delete("LevelMax");

    // A second connection sees every write while the first is still open: nothing waits in a
    // transaction or a cache.
    sd::SqlitePrefs second(path);
    // One fewer than was written, because "LevelMax" was deleted: the second connection must see
    // the delete as well as the writes.
    EXPECT_EQ(second.Entries().size(), AwkwardEntries().size() - 1);
    EXPECT_FALSE(second.Has("LevelMax"));
  }
  // Capturing starts after both earlier connections have closed, so a line found here can come
  // only from reopening an intact file.
  sd::LogCapture log;
  sd::SqlitePrefs reopened(path);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(reopened.setAsidePath());
  for (const auto& e : AwkwardEntries()) {
    SCOPED_TRACE(e.key);
    auto got = reopened.Get(e.key);
    // The deleted key must stay absent after the reopen, while the others return bit for bit.
    if (e.key == "LevelMax") {
      EXPECT_FALSE(got);
    } else {
      ASSERT_TRUE(got);
      EXPECT_TRUE(SameValue(*got, e.value));
    }
  }
}

// Uses the SQLite API directly, so the result is a sound database that merely lacks the layout
// SqlitePrefs expects. A failed ASSERT returns from this helper alone; the calling test goes on.
void MakeForeignDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A store with some pages of values whose last `cut` bytes are lost, as after a write that did not
// reach the disk.
void MakeTruncatedStore(const std::string& path, std::uintmax_t cut) {
  {
    // The inner scope closes the store before the file is cut, so nothing is written back over the
    // shortened file.
    sd::SqlitePrefs store(path);
    // The values alone take 400 * 64 = 25600 bytes, far more than the largest cut used below. The
    // letter cycles with the index: key27 holds 64 times 'b', as 27 % 26 is 1.
    for (int i = 0; i < 400; ++i)
      store.Set(fmt::format("key{}", i), std::string(64, static_cast<char>('a' + i % 26)));
  }
  // A journal left next to the file could give SQLite the lost pages back on the next open, and
  // the cut would then not be the damage under test.
  ASSERT_FALSE(fs::exists(path + "-wal")) << "closing folds the journal into the file";
  fs::resize_file(path, fs::file_size(path) - cut);
}

// One way to spoil the file at the given path. The function runs before any store under test is
// opened, and must leave a file that is not empty.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: each test makes its own folder and calls the damage function from its parameter.
class DamagedStoreTest : public ::testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"RandomBytes",
                   [](const std::string& path) {
                     // The fixed seed gives the same bytes on each run, so a failure can be
                     // repeated. The cast keeps the low byte of each draw.
                     sd::Pcg32 rng(7);
                     std::string bytes(8192, '\0');
                     for (char& c : bytes) c = static_cast<char>(rng.Next());
                     WriteBytes(path, bytes);
                   }},
        DamageCase{"LastPageCutOff", [](const std::string& path) { MakeTruncatedStore(path, 4096); }},
        DamageCase{"TailCutOffMidPage", [](const std::string& path) { MakeTruncatedStore(path, 300); }},
        DamageCase{"OtherProgramsDatabase",
                   [](const std::string& path) {
                     MakeForeignDatabase(path,
                                         "CREATE TABLE scores (name TEXT, points INTEGER);"
                                         "INSERT INTO scores VALUES ('ann', 3);");
                   }},
        DamageCase{"SameTableNameOtherLayout",
                   [](const std::string& path) {
                     // The table name matches but the columns do not, so looking for a table
                     // called prefs is not enough to accept a file.
                     MakeForeignDatabase(path,
                                         "CREATE TABLE prefs (k TEXT, v TEXT);"
                                         "INSERT INTO prefs VALUES ('LevelMax', '3');");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedStoreTest, IsSetAsideWithOneWarningAndAFreshStoreTakesItsPlace) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  GetParam().damage(path);
  // Read before the store opens, because opening moves the file away and puts a new one at the
  // same path.
  const std::string damaged = ReadBytes(path);
  // Also stops the test when the damage function failed to make a file, since an ASSERT inside
  // that helper does not end this test.
  ASSERT_FALSE(damaged.empty());

  sd::LogCapture log(sd::LogLevel::Warning);
  {
    sd::SqlitePrefs store(path);
    ASSERT_TRUE(store.setAsidePath());
    const std::string aside = *store.setAsidePath();
    ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[1]);
    // The warning has to quote both the original path and the new one, so that a user can find the
    // kept file.
    EXPECT_NE(log.lines()[0].find("'" + path + "'"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("'" + aside + "'"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << log.lines()[0];
    EXPECT_EQ(ReadBytes(aside), damaged) << "the damaged bytes must be kept";
    // rfind with position 0 can match only at the start, so this is a prefix test: the kept file
    // lies in the same folder under the original name plus a suffix.
    EXPECT_EQ(aside.rfind(path + ".corrupt-", 0), 0u) << aside;

    // The replacement must be a real file store, not the in-memory fallback used when a path
    // cannot be opened.
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.Entries().empty());
    store.Set("LevelMax", std::int32_t{4});
  }
  // Drops the expected warning, so that the check below counts only what the reopen logs.
  log.clear();
  sd::SqlitePrefs reopened(path);
  // GoogleTest evaluates the streamed text only when the check fails, so lines()[0] is not touched
  // while the log is empty.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  EXPECT_EQ(reopened.Get("LevelMax"), PrefValue(std::int32_t{4}));
}

TEST(SqlitePrefs, TwoDamagedFilesInOneSecondGetSeparateNames) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  sd::LogCapture log;
  WriteBytes(path, std::string(5000, 'A'));
  // The temporary store closes at the end of the statement, and auto keeps its own copy of the
  // path. The next WriteBytes can then replace the fresh store with a second damaged file.
  auto first = sd::SqlitePrefs(path).setAsidePath();
  WriteBytes(path, std::string(5000, 'B'));
  auto second = sd::SqlitePrefs(path).setAsidePath();
  ASSERT_TRUE(first && second);
  // The two opens follow each other at once, so a name made from the time in seconds alone would
  // usually repeat. The content checks show that the second file did not replace the first.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(ReadBytes(*first), std::string(5000, 'A'));
  EXPECT_EQ(ReadBytes(*second), std::string(5000, 'B'));
}

TEST(SqlitePrefs, AnEmptyFileBecomesAStoreQuietly) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  // SQLite takes a file of zero bytes for a new database, so this is neither damage nor worth a
  // warning.
  WriteBytes(path, "");
  sd::LogCapture log;
  sd::SqlitePrefs store(path);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(store.setAsidePath());
  store.Set("k", 1.25f);
  // A second connection reads the value while the first is still open, so it has to come from the
  // file.
  EXPECT_EQ(sd::SqlitePrefs(path).Get("k"), PrefValue(1.25f));
}

TEST(SqlitePrefs, AnUnusablePathIsReportedAndValuesLiveInMemory) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  fs::create_directory(path);  // a folder where the file should be
  sd::LogCapture log(sd::LogLevel::Warning);
  sd::SqlitePrefs store(path);
  // Exactly one warning: falling back to memory must be reported, but not once for each step that
  // fails.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("'" + path + "'"), std::string::npos) << log.lines()[0];
  EXPECT_FALSE(store.persistent());
  EXPECT_FALSE(store.setAsidePath()) << "only unreadable files are moved";
  // The folder must still be there, neither moved nor replaced, since it may hold something that
  // is not the store's.
  EXPECT_TRUE(fs::is_directory(path));
  store.Set("k", std::string("v"));
  EXPECT_EQ(store.Get("k"), PrefValue(std::string("v")));
}

TEST(SqlitePrefs, AFileLockedByAnotherRunIsLeftInPlace) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  // Creates a valid store with one value and closes it at once, so that the lock below is the only
  // obstacle to opening it.
  sd::SqlitePrefs(path).Set("NumCoin", std::int32_t{42});
  {
    // Another run of the game holds the file: busy is not damage, so nothing may be moved.
    sqlite3* other = nullptr;
    // A raw connection in the same process stands in for the other run. Its open exclusive
    // transaction keeps the lock until the connection closes.
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sd::LogCapture log(sd::LogLevel::Warning);
    sd::SqlitePrefs store(path);
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.setAsidePath());
    ASSERT_EQ(log.lines().size(), 1u);
    // SQLite's own text for a busy file is "database is locked"; the warning has to carry the
    // cause and not just the path.
    EXPECT_NE(log.lines()[0].find("locked"), std::string::npos) << log.lines()[0];
    // Closing the connection rolls back its open transaction and frees the lock, which the read
    // below depends on.
    sqlite3_close(other);
  }
  // 42 is still in the file, so the run that met the lock neither moved nor emptied it.
  EXPECT_EQ(sd::SqlitePrefs(path).Get("NumCoin"), PrefValue(std::int32_t{42}));
}

// --- The game's facade ---------------------------------------------------------------------------

class PlayerPrefsTest : public ::testing::Test {
 protected:
  // The facade's state is static, so without a new store here values would leak from one test into
  // the next.
  void SetUp() override { sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>()); }
  void TearDown() override {
    // Observers go first: the tests' lambdas capture locals by reference, and those locals are
    // gone by the time TearDown runs.
    sd::PlayerPrefs::SetWriteObserver({});
    sd::PlayerPrefs::SetDeleteObserver({});
    sd::PlayerPrefs::SetBackend(nullptr);
  }
};

TEST_F(PlayerPrefsTest, AbsentKeysReadTheirDefaults) {
  using P = sd::PlayerPrefs;
  EXPECT_EQ(P::GetInt("LevelMax"), 0);
  EXPECT_EQ(P::GetInt("LevelMax", 7), 7);
  EXPECT_EQ(P::GetFloat("MusicVolum"), 0.f);
  EXPECT_EQ(P::GetFloat("MusicVolum", 0.5f), 0.5f);
  EXPECT_EQ(P::GetString("LastDayPlay"), "");
  EXPECT_EQ(P::GetString("LastDayPlay", "never"), "never");
  // Reading with a default must not store that default: the key is still absent after two reads of
  // it.
  EXPECT_FALSE(P::HasKey("LevelMax"));
}

TEST_F(PlayerPrefsTest, AValueTheGameCannotUseIsKeptAsideWithOneWarningAndNeverOverwritten) {
  using P = sd::PlayerPrefs;
  struct Case {
    const char* what;
    // Put into the backend directly, so it can have a type that the matching facade read does not
    // expect.
    PrefValue stored;
    std::function<bool()> readsDefault;  // the read the game makes
    const char* says;
  };
  // Each default differs from what a conversion would give: 4.f read as an int would be 4 and the
  // text "1300" would be 1300, while the expected answer is 7. A silent conversion therefore fails
  // the test.
  const Case cases[] = {
      {"NumCoin as text", std::string("1300"), [] { return P::GetInt("k", 7) == 7; },
       "is a text, where the game reads a whole number"},
      {"LevelMax as float", 4.f, [] { return P::GetInt("k", 7) == 7; },
       "is a number, where the game reads a whole number"},
      {"a text read as a float", std::string("x"), [] { return P::GetFloat("k", 0.5f) == 0.5f; },
       "is a text"},
      {"an int read as text", std::int32_t{3}, [] { return P::GetString("k", "d") == "d"; },
       "is a whole number"},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), [] { return P::GetFloat("k", 0.5f) == 0.5f; },
       "not a finite number"},
      {"infinity", std::numeric_limits<float>::infinity(), [] { return P::GetFloat("k", 0.5f) == 0.5f; },
       "not a finite number"},
      {"-infinity", -std::numeric_limits<float>::infinity(), [] { return P::GetFloat("k", 0.5f) == 0.5f; },
       "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, so neither a value kept aside nor a warning already given carries
    // over to the next one.
    P::SetBackend(std::make_unique<sd::MemoryPrefs>());
    P::Backend().Set("k", c.stored);
    {
      sd::LogCapture log(sd::LogLevel::Warning);
      EXPECT_TRUE(c.readsDefault());
      // Two reads and still one line in the log: the warning belongs to the value, not to each
      // read.
      EXPECT_TRUE(c.readsDefault()) << "a second read gives the default too";
      ASSERT_EQ(log.lines().size(), 1u) << "one warning";
      EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find("'k'"), std::string::npos) << log.lines()[0];
    }
    // A value kept aside no longer counts as present, so the game treats the key as never written.
    EXPECT_FALSE(P::HasKey("k"));
    P::SetInt("k", 9);  // the game's next write goes to the live value, not over the one kept aside
    // The unusable value is still listed after SetInt wrote 9 under the same key, so both exist
    // side by side.
    const auto aside = P::Backend().Unreadable();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].key, "k");
    EXPECT_TRUE(aside[0].keptAside);
  }
  // Values of the type read, finite floats among them, are used as they are.
  P::SetBackend(std::make_unique<sd::MemoryPrefs>());
  P::SetFloat("f", -0.f);
  P::SetFloat("big", std::numeric_limits<float>::max());
  sd::LogCapture quiet(sd::LogLevel::Warning);
  EXPECT_EQ(P::GetFloat("big"), std::numeric_limits<float>::max());
  // -0.f == 0.f is true, so only the sign bit shows that the stored value came back. The default
  // 1.f has that bit clear and cannot pass by accident.
  EXPECT_TRUE(std::signbit(P::GetFloat("f", 1.f)));
  EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(PlayerPrefsTest, ATransactionIsStoredWholeWhenItEndsAndReadsSeeItsWrites) {
  using P = sd::PlayerPrefs;
  std::vector<std::string> heard;
  P::SetWriteObserver(
      [&](const std::string& key, const PrefValue& v) { heard.push_back(key + "=" + sd::PrefValueText(v)); });
  P::SetDeleteObserver(
      [&](const std::optional<std::string>& key) { heard.push_back("-" + key.value_or("*")); });
  P::SetInt("NumCoin", 1900);
  P::SetInt("gone", 1);
  // Forgets the reports of the two setup writes, which were made outside a transaction.
  heard.clear();
  {
    sd::PrefsTransaction buy;
    // Reads 1900 from the store and holds back 1900 - 600 = 1300.
    P::SetInt("NumCoin", P::GetInt("NumCoin") - 600);
    EXPECT_EQ(P::GetInt("NumCoin"), 1300) << "reads see the held write";
    {
      // When this inner object ends, nothing may be stored yet. The three checks after its scope
      // run while only the outer one is alive.
      sd::PrefsTransaction inner;  // joins the outer one
      P::SetInt("skinSellect2", 2);
      P::DeleteKey("gone");
    }
    EXPECT_FALSE(P::HasKey("gone"));
    // Asks the backend directly, past the facade, because a facade read would answer with the held
    // 1300.
    EXPECT_EQ(P::Backend().Get("NumCoin"), PrefValue(std::int32_t{1900}))
        << "nothing is stored before the end";
    EXPECT_TRUE(heard.empty());
  }
  EXPECT_EQ(P::Backend().Get("NumCoin"), PrefValue(std::int32_t{1300}));
  EXPECT_EQ(P::Backend().Get("skinSellect2"), PrefValue(std::int32_t{2}));
  EXPECT_FALSE(P::Backend().Has("gone"));
  // Observers hear the changes after the outer end, in the order they were made, with the inner
  // ones in their place.
  EXPECT_EQ(heard, (std::vector<std::string>{"NumCoin=1300", "skinSellect2=2", "-gone"}));

  // An erase inside a transaction hides every earlier value from its reads.
  {
    sd::PrefsTransaction erase;
    P::DeleteAll();
    // The store still holds 1300 at this point; the held erase must hide it, so the read gives its
    // default of -1.
    EXPECT_EQ(P::GetInt("NumCoin", -1), -1);
    P::SetInt("firstPlayGame", 1);
  }
  // Only "firstPlayGame" is left: the erase is applied before the write that followed it, not
  // after.
  EXPECT_EQ(P::Backend().Entries().size(), 1u);
}

// A store that refuses every write, as a full disk does.
class RefusingStore final : public sd::PrefsBackend {
 public:
  std::optional<PrefValue> Get(const std::string&) const override { return std::nullopt; }
  void Set(const std::string&, const PrefValue&) override {}
  void Delete(const std::string&) override {}
  void DeleteAll() override {}
  // Of the writing methods here only Apply returns a result, so false is how the refusal becomes
  // known.
  bool Apply(const std::vector<sd::PrefChange>&) override { return false; }
  std::vector<sd::PrefEntry> Entries() const override { return {}; }
};

// Covers a single write, a full erase and a transaction of two writes. Both observers raise the
// same counter, so one report of either kind fails the test.
TEST_F(PlayerPrefsTest, AWriteTheStoreRefusedIsNotReportedAsStored) {
  using P = sd::PlayerPrefs;
  P::SetBackend(std::make_unique<RefusingStore>());
  int heard = 0;
  P::SetWriteObserver([&](const std::string&, const PrefValue&) { ++heard; });
  P::SetDeleteObserver([&](const std::optional<std::string>&) { ++heard; });
  P::SetInt("NumCoin", 5);
  P::DeleteAll();
  {
    sd::PrefsTransaction both;
    P::SetInt("a", 1);
    P::SetInt("b", 2);
  }
  EXPECT_EQ(heard, 0);
}

TEST_F(PlayerPrefsTest, DeleteAllReturnsToAnEmptyStore) {
  using P = sd::PlayerPrefs;
  P::SetInt("NumCoin", 1150);
  P::SetFloat("SoundVolum", 0.8f);
  P::SetString("LastDayPlay", "03/05/24 00:00:00");
  // Removes one key and must leave the others alone; DeleteAll then clears the rest, and the float
  // read falls back to 0.
  P::DeleteKey("NumCoin");
  EXPECT_FALSE(P::HasKey("NumCoin"));
  EXPECT_TRUE(P::HasKey("SoundVolum"));
  P::DeleteAll();
  EXPECT_TRUE(P::Backend().Entries().empty());
  EXPECT_EQ(P::GetFloat("SoundVolum"), 0.f);
}

TEST_F(PlayerPrefsTest, ObserversHearEveryWriteAndDeleteAfterTheStoreHasIt) {
  using P = sd::PlayerPrefs;
  std::vector<std::string> heard;
  P::SetWriteObserver([&](const std::string& key, const PrefValue& value) {
    // The store already holds the value when the observer runs.
    bool stored = P::Backend().Get(key) == value;
    heard.push_back(
        fmt::format("set {}={}{}", key, sd::PrefValueText(value), stored ? "" : " (not stored yet)"));
  });
  P::SetDeleteObserver([&](const std::optional<std::string>& key) {
    // An empty optional stands for DeleteAll; otherwise the key names the one entry that was
    // deleted.
    heard.push_back(key ? fmt::format("delete {}{}", *key, P::HasKey(*key) ? " (still there)" : "")
                        : std::string("delete all"));
  });
  P::SetInt("LevelMax", 3);
  P::SetFloat("MusicVolum", 0.5f);
  P::SetString("LastDayPlay", "day");
  P::SetInt("LevelMax", 4);
  P::DeleteKey("LevelMax");
  P::DeleteKey("absent");
  P::DeleteAll();
  // The repeated write of LevelMax is heard again, and so is deleting "absent", although there was
  // nothing to remove.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"set LevelMax=3", "set MusicVolum=0.5", "set LastDayPlay=\"day\"",
                                      "set LevelMax=4", "delete LevelMax", "delete absent", "delete all"}));

  heard.clear();
  // An empty function removes the observer. The writes below must then still work, just unheard.
  P::SetWriteObserver({});
  P::SetDeleteObserver({});
  P::SetInt("LevelMax", 5);
  P::DeleteAll();
  EXPECT_TRUE(heard.empty());
}

TEST_F(PlayerPrefsTest, ValuesWrittenThroughTheFacadeOutliveTheSqliteBackend) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  sd::PlayerPrefs::SetBackend(std::make_unique<sd::SqlitePrefs>(path));
  sd::PlayerPrefs::SetInt("LevelMax", 12);
  // Replacing the backend drops the SQLite store, so the 12 read at the end can come only from the
  // file.
  sd::PlayerPrefs::SetBackend(nullptr);
  EXPECT_FALSE(sd::PlayerPrefs::HasKey("LevelMax")) << "nullptr installs an empty memory store";
  sd::PlayerPrefs::SetBackend(std::make_unique<sd::SqlitePrefs>(path));
  EXPECT_EQ(sd::PlayerPrefs::GetInt("LevelMax"), 12);
}

// --- Dump and location ---------------------------------------------------------------------------

TEST(PrefsDump, ListsEveryKeySortedWithTypeAndShortestFloatText) {
  // The keys are stored out of order, so the sorted dump does not just repeat the order of the
  // calls.
  sd::MemoryPrefs store;
  store.Set("SoundVolum", 0.8f);
  store.Set("LevelMax", std::int32_t{0});
  store.Set("LastDayPlay", std::string("03/05/24 00:00:00"));
  store.Set("MusicVolum", 1.f);
  store.Set("odd", std::numeric_limits<float>::infinity());
  // 0.8f widened to double would print as 0.800000011920929, so the dump has to find the shortest
  // text that still means the same float. JSON has no number for infinity, hence the string "inf"
  // under type float.
  EXPECT_EQ(sd::DumpPrefs(store).dump(), R"({"LastDayPlay":{"type":"string","value":"03/05/24 00:00:00"},)"
                                         R"("LevelMax":{"type":"int","value":0},)"
                                         R"("MusicVolum":{"type":"float","value":1.0},)"
                                         R"("SoundVolum":{"type":"float","value":0.8},)"
                                         R"("odd":{"type":"float","value":"inf"}})");
  // An empty store gives an empty object; a default-made json value would print as null.
  EXPECT_EQ(sd::DumpPrefs(sd::MemoryPrefs()).dump(), "{}");
}

// Sets or unsets one environment variable for the life of the object.
class EnvOverride {
 public:
  // A null value unsets the variable, which is a different case from setting it to an empty
  // string.
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may stop being valid once the
    // environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Puts back the earlier state exactly: a variable that was not set before is unset again, not
  // left empty.
  ~EnvOverride() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used below
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsPath, FollowsXdgDataHomeAndFallsBackToHome) {
  // Only an absolute XDG_DATA_HOME counts. Unset, empty and relative values all lead to
  // .local/share under HOME.
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg/stickdash/prefs.db"},
      {nullptr, "/home/ann", "/home/ann/.local/share/stickdash/prefs.db"},
      {"", "/home/ann", "/home/ann/.local/share/stickdash/prefs.db"},
      {"relative/dir", "/home/ann", "/home/ann/.local/share/stickdash/prefs.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Both overrides end with each pass of the loop, so one case's settings cannot reach the next.
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EnvOverride home("HOME", c.home);
    EXPECT_EQ(sd::DefaultPrefsPath(), c.expected);
  }
}

}  // namespace
