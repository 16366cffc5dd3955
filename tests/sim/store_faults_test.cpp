// The saved data under faults, through the real program: killed mid-write, damaged, read-only,
// locked or shared store files.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"
#include "game/services/CheckDay.h"
#include "game/services/DataCache.h"
#include "tests/sim/SimProcess.h"
#include "tests/support/FirstRun.h"

namespace {

namespace fs = std::filesystem;
using sdtest::RunSim;
using sdtest::TempFolder;

// One write of the kill test's script: key, and the value as the event log prints it.
struct Write {
  std::string key;
  nlohmann::json value;
};

// Coins rising, item states cycling, and a long text that names its own write, so a torn or
// mixed value shows: "w<i>:" then i % 2000 filler bytes, then ":end". 8 000 writes make a script
// of 3 MB, within what a script may hold.
std::vector<Write> KillScriptWrites(int n) {
  // The order matters as much as the values: the kill test matches the n-th printed write with the
  // n-th entry here.
  std::vector<Write> w;
  for (int i = 0; i < n; ++i) {
    switch (i % 3) {
      case 0: w.push_back({"NumCoin", i}); break;
      // The item changes with each such write and its state moves on every seven steps: i = 10
      // gives skinSellect3 the state 1, i = 22 gives skinSellect1 the state 0.
      case 1: w.push_back({fmt::format("skinSellect{}", i % 7), (i / 7) % 3}); break;
      default:
        // The filler letter and length both come from i, so i = 2 gives "w2:cc:end". Values of
        // differing length replace each other under one key, and a mix of two would not match
        // either.
        w.push_back({"LastDayPlay", fmt::format("w{}:{}:end", i, std::string(i % 2000, 'a' + i % 26))});
    }
  }
  return w;
}

// Gives each write a script line of its own, due at its index times the step: with a step of
// 0.001, write 5 is due at 0.005 s.
std::string ScriptText(const std::vector<Write>& writes, double step) {
  std::string s;
  for (size_t i = 0; i < writes.size(); ++i)
    s += nlohmann::json{{"at", static_cast<double>(i) * step}, {"prefs", {{writes[i].key, writes[i].value}}}}
             .dump() +
         "\n";
  return s;
}

// Starts the simulator with stdout on a pipe; the caller reads and kills it.
struct Child {
  // Both stay -1 when the pipe cannot be made, and pid is -1 too when the fork fails; the caller
  // checks pid before going on.
  pid_t pid = -1;
  int out = -1;
  std::string text;

  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    // In the child, stdout becomes the pipe while stdin and stderr go to /dev/null. If execv
    // returns at all it has failed, and _exit leaves without running the test program's own exit
    // handlers a second time.
    if (pid == 0) {
      ::dup2(fds[1], 1);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 2);
      ::close(fds[0]);
      // execv wants writable char pointers ending in a null, so they point into local copies of
      // the strings. Those copies have to stay alive and unchanged until the call.
      std::vector<char*> argv;
      std::string bin = SD_SIM_BINARY;
      argv.push_back(bin.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so reading reaches the end of the pipe once the child
    // is gone. Non-blocking mode lets Drain return when there is nothing to read yet.
    out = fds[0];
    ::fcntl(out, F_SETFL, O_NONBLOCK);
  }
  // Closes the pipe and nothing more; ending and reaping the process is the work of KillAndReap.
  ~Child() {
    if (out >= 0) ::close(out);
  }
  // Takes what is in the pipe at this moment. An empty pipe gives -1 and a closed one 0, and
  // either ends the loop.
  void Drain() {
    char buf[65536];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  }
  // Reads until `needle` has been printed or the time is up.
  bool WaitFor(const std::string& needle, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Searches all the text gathered so far, so a needle that came in with an earlier read is
    // found at once. The short sleep keeps the delay between the print and the caller's next step
    // small.
    while (text.find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      Drain();
    }
    return true;
  }
  // Waits for the process to be gone, then switches the pipe back to blocking and reads to its
  // end. Lines printed just before the kill are still in the pipe, and losing them would make the
  // test underrate how many writes had returned. The raw wait status is handed back so the caller
  // can tell a kill from a normal end.
  int KillAndReap() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::fcntl(out, F_SETFL, 0);
    char buf[65536];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return status;
  }
};

// Turns a stored value into the JSON form used by the script's writes, so the two compare
// directly. An absent key gives nullopt, which is different from any stored value.
std::optional<nlohmann::json> Stored(const sd::PrefsBackend& store, const std::string& key) {
  auto v = store.Get(key);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int32_t>(&*v)) return nlohmann::json(*i);
  if (auto* s = std::get_if<std::string>(&*v)) return nlohmann::json(*s);
  return nlohmann::json(std::get<float>(*v));
}

TEST(StoreFaults, KilledAtRandomMomentsMidWriteEveryReturnedWriteIsThereAndNothingIsTorn) {
  TempFolder dir;
  const std::vector<Write> writes = KillScriptWrites(8000);
  const std::string script = dir.file("writes.jsonl", ScriptText(writes, 0.001));
  const std::string db = (dir.path / "prefs.db").string();
  // A fixed seed repeats the same delays in each run of the test; where in a write the kill lands
  // still depends on the machine.
  std::mt19937 rng(12345);
  int kills = 0, printedTotal = 0;
  // Sixty kills, or as many as fit in 30 s where the simulator starts slowly (sanitizer builds).
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The first fifteen rounds run even past the time limit, so a slow build still meets the minimum
  // checked at the end.
  for (int round = 0; round < 60 && (round < 15 || std::chrono::steady_clock::now() < stop); ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    fs::remove(db);  // each round starts from nothing, so the write sequence is known
    // The time step equals the script's spacing, so about one write falls due per step. The script
    // spans 8 simulated seconds and the run 100, which keeps the process alive until it is killed.
    Child child({"--scene", "scenes/demo/core.json", "--events", "--dt", "0.001", "--max-seconds", "100",
                 "--prefs", db, "--script", script});
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.WaitFor("\"prefs\"", 10)) << "the run never wrote";
    // Waiting for the first write and then for up to 60 ms more puts the kill among the writes and
    // not in the start-up.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
    const int status = child.KillAndReap();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    ++kills;

    // The last write the run printed: every write up to it returned, the one after may have.
    int last = -1;
    std::istringstream lines(child.text);
    for (std::string line; std::getline(lines, line);) {
      // The kill can cut the last line short. Parsing without exceptions turns such a line into a
      // discarded value, which is not an object and so is not counted.
      auto e = nlohmann::json::parse(line, nullptr, false);
      if (e.is_object() && e.value("event", "") == "prefs") {
        ++last;
        ASSERT_EQ(e["key"], writes[static_cast<size_t>(last)].key);
      }
    }
    printedTotal += last + 1;

    // The capture has to exist before the store is opened, because opening is when damage would be
    // reported. A kill must leave a file that opens without a word.
    sd::LogCapture log(sd::LogLevel::Warning);
    sd::SqlitePrefs store(db);
    ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(store.Unreadable().empty());
    std::map<std::string, std::vector<nlohmann::json>> allowed;  // per key: values it may hold
    // Runs one write past the last printed one, since that one may have been stored before its
    // line got out. With last = 5, NumCoin may hold 3, from write 3, or 6, from write 6; a key
    // whose latest write returned has one allowed value.
    for (int i = 0; i <= last + 1 && i < static_cast<int>(writes.size()); ++i) {
      auto& a = allowed[writes[static_cast<size_t>(i)].key];
      if (i <= last) a.clear();  // a returned write replaces what came before it
      a.push_back(writes[static_cast<size_t>(i)].value);
    }
    for (auto& [key, values] : allowed) {
      auto got = Stored(store, key);
      // Absence is accepted for a key whose sole candidate is the write that had not returned. Had
      // the key been written before, it would have two candidates and its absence would be a loss.
      if (!got && values.size() == 1 && writes[static_cast<size_t>(last + 1)].key == key)
        continue;  // not returned
      ASSERT_TRUE(got) << key << " is lost";
      EXPECT_NE(std::find(values.begin(), values.end(), *got), values.end())
          << key << " holds " << got->dump().substr(0, 80) << ", last printed write " << last;
    }
  }
  EXPECT_GE(kills, 15);
  // Kills that all landed before the writing got going would prove little, so more than two
  // printed writes per kill are asked for on average.
  EXPECT_GT(printedTotal, kills * 2) << "the kills should land among many writes";
}

// --- Killed at every step of a write ---------------------------------------------------------

// Kills at each of the store's writes, syncs and truncations in turn (tests/support/kill_shim.c):
// between any two of them is where a SIGKILL can leave the files. Fewer rounds in the slower
// sanitizer builds, spread the same way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKillRounds = 40;
#else
constexpr int kKillRounds = 200;
#endif

struct ShimRun {
  bool killed = false;
  long calls = -1;  // the watched calls of a run that was not killed
};

// Runs the simulator on `db`, killed just before its n-th write to it (never when n is 0).
ShimRun RunKilledAt(long n, const std::string& db, const std::string& args, const TempFolder& dir) {
  const std::string report = (dir.path / "calls").string();
  std::error_code ec;
  // The old count is removed first, or a run that leaves no report would be credited with the one
  // before it.
  fs::remove(report, ec);
  // The sanitizer's runtime refuses to start when another library is preloaded ahead of it, unless
  // this check is off. Options already set in the environment are kept in front.
  std::string asan = "verify_asan_link_order=0";
  if (const char* old = std::getenv("ASAN_OPTIONS")) asan = std::string(old) + ":" + asan;
  const std::string cmd = fmt::format(
      "exec env LD_PRELOAD={} ASAN_OPTIONS={} SD_KILL_PATH={} SD_KILL_AT={} SD_KILL_REPORT={} {} --prefs {} "
      "{} "
      ">/dev/null 2>&1 </dev/null",
      SD_KILL_SHIM, asan, db, n, report, SD_SIM_BINARY, db, args);
  const int status = std::system(cmd.c_str());
  ShimRun r;
  // The kill can show in two ways: as the signal itself, or as exit status 137, 128 + 9, when a
  // shell reports it for its child.
  r.killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
             (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
  std::ifstream in(report);
  // A failed read may set the number to 0, which would look like a run without any calls, so -1 is
  // put back.
  if (!(in >> r.calls)) r.calls = -1;
  return r;
}

// The n of round i of `rounds`, spread evenly over calls 1..total.
long Spread(int i, int rounds, long total) { return 1 + (static_cast<long>(i) * total) / rounds; }

// Opens the file the way the game does, so that what a killed run left in the journal is taken in,
// and demands that this happens without a warning. Values that are not integers are left out.
std::map<std::string, std::int32_t> IntsOf(const std::string& db) {
  sd::LogCapture log(sd::LogLevel::Warning);
  sd::SqlitePrefs store(db);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  EXPECT_TRUE(store.persistent());
  std::map<std::string, std::int32_t> out;
  for (const sd::PrefEntry& e : store.Entries())
    if (auto* i = std::get_if<std::int32_t>(&e.value)) out[e.key] = *i;
  return out;
}

// A purchase changes coins and item states together, so a kill between the parts would show as
// coins lost or made, or as two items or none in use. Neither may be seen after any of the kills.
TEST(StoreFaults, KilledAtEveryStepOfScriptedPurchasesNoCoinIsLostAndOneItemOfAKindIsInUse) {
  TempFolder dir;
  const std::string tmpl = (dir.path / "before.db").string();
  constexpr std::int32_t kCoins = 100000;
  {
    // A player after the first launch with coins to spend and one skin in use.
    sd::PlayerPrefs::SetBackend(std::make_unique<sd::SqlitePrefs>(tmpl));
    // The set-up and the day check run first, so the counted runs start from a store that has
    // their keys. The coins and the state of skin -2 are then put on top.
    DataCache::ActiveData();
    CheckDay::LoadData();
    DataCache::NumCoin(kCoins);
    DataCache::SetSkinSellect(-2, 1);
    // The store has to be let go here: the file is copied below without any journal, so it must be
    // complete by itself.
    sd::PlayerPrefs::SetBackend(nullptr);
  }
  // The catalogue's prices and kinds.
  std::map<int, std::pair<int, std::string>> items;
  // Maps each item's id to its price and kind, so that the check can work out the coins spent from
  // the stored states alone.
  const nlohmann::json catalogue =
      nlohmann::json::parse(sdtest::ReadAll(SD_SOURCE_DIR "/assets/data/shop.json"));
  for (auto page = catalogue.begin(); page != catalogue.end(); ++page)
    for (const auto& item : *page)
      items[item["id"]] = {item["price"].get<int>(), item["typeSkin"].get<std::string>()};

  // Buy five skins, then put them in use in turn: three keys in each write. Each item is tapped
  // twice: a locked one is tried on the preview first and bought by the second tap; a second tap
  // on the item in use does nothing.
  std::string script =
      "{\"on\": \"scene_loaded\", \"where\": {\"index\": 1}, \"after\": 0.2, \"click\": \"btnShop\"}\n";
  // The first five entries buy and the other ten switch between skins already owned. Item 4 is not
  // among them: it is unlocked by a video and takes no coins.
  const int order[] = {1, 2, 3, 5, 6, 1, 2, 3, 5, 6, 3, 1, 6, 2, 5};
  // Two taps per entry, 0.1 s apart, all timed from the moment the shop opens: k = 0 and 1 tap
  // item 1 at 0.1 and 0.2 s, and k = 29 taps item 5 at 3.0 s.
  for (size_t k = 0; k < 2 * std::size(order); ++k)
    script += fmt::format(
        "{{\"on\": \"panel\", \"where\": {{\"name\": \"shopPanel\", \"shown\": true}}, \"after\": {}, "
        "\"click\": "
        "\"Item{}\"}}\n",
        0.1 * static_cast<double>(k + 1), order[k / 2]);
  const std::string args = "--start 0 --max-seconds 4.5 --script " + dir.file("buy.jsonl", script);
  const std::string db = (dir.path / "prefs.db").string();

  // Holds at whatever step the run was killed, because it compares parts of the store with each
  // other and not with an expected progress.
  auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    const auto stored = IntsOf(db);
    int spent = 0;
    std::map<std::string, int> inUse;
    for (const auto& [key, state] : stored) {
      if (key.rfind("skinSellect", 0) != 0) continue;
      // The prefix "skinSellect" has 11 letters, so "skinSellect-1" gives -1. An id the catalogue
      // does not know fails the check.
      const int id = std::stoi(key.substr(11));
      ASSERT_TRUE(items.count(id)) << key;
      // A state other than 0 means owned, and owned items with a positive id were paid for. With
      // skin 1 bought at 600, 99 400 coins must be left of the 100 000. Items with negative ids
      // are there from the start and cost nothing.
      if (state != 0 && id > 0) spent += items[id].first;
      if (state == 2) ++inUse[items[id].second];
    }
    ASSERT_TRUE(stored.count("NumCoin"));
    EXPECT_EQ(stored.at("NumCoin") + spent, kCoins) << "coins lost or made";
    // A kind with no item in use reads as 0 from the map, so a missing one fails just as a second
    // one does.
    for (const char* kind : {"skin", "hat", "glass", "dance"})
      EXPECT_EQ(inUse[kind], 1) << kind << "s in use";
  };

  fs::copy_file(tmpl, db);
  // A run with n = 0 is left to finish. It gives the number of watched calls to spread the kills
  // over, and shows that the check holds without a kill.
  const ShimRun whole = RunKilledAt(0, db, args, dir);
  ASSERT_FALSE(whole.killed);
  ASSERT_GT(whole.calls, 30) << "the script should buy and switch items";
  check("the whole run");
  // The last tap is on item 5, so its being in use shows that 4.5 s were enough for the script.
  EXPECT_EQ(IntsOf(db).at("skinSellect5"), 2) << "the run reached its last click";

  int kills = 0;
  for (int i = 0; i < kKillRounds; ++i) {
    // The journal files go too: those of the killed run would otherwise be applied to the fresh
    // copy of the store.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    fs::copy_file(tmpl, db);
    // With 50 calls and 200 rounds each call is hit four times, from 1 to 50; with 1000 calls it
    // is every fifth, 1, 6, 11 up to 996.
    const long n = Spread(i, kKillRounds, whole.calls);
    kills += RunKilledAt(n, db, args, dir).killed;
    check(fmt::format("killed before write {} of {}", n, whole.calls));
    if (HasFailure()) break;
  }
  // Each n lies within the calls of the whole run, so a round that was not killed means the run
  // took another course and tested nothing.
  EXPECT_EQ(kills, kKillRounds);
}

TEST(StoreFaults, KilledAtEveryStepOfAFirstLaunchTheSetUpIsWholeOrAbsentAndTheNextLaunchCompletesIt) {
  TempFolder dir;
  const std::string db = (dir.path / "prefs.db").string();
  const std::string args = "--start 0 --max-seconds 0.5";
  const ShimRun whole = RunKilledAt(0, db, args, dir);
  ASSERT_FALSE(whole.killed);
  ASSERT_GT(whole.calls, 3);
  // The dump of the first-run keys serves twice: to tell how much of the set-up a kill left
  // behind, and to check that the next launch fills in the rest.
  const nlohmann::json firstRun = sdtest::FirstRunDump();
  int kills = 0, setUp = 0;
  for (int i = 0; i < kKillRounds; ++i) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    const long n = Spread(i, kKillRounds, whole.calls);
    SCOPED_TRACE(fmt::format("killed before write {} of {}", n, whole.calls));
    kills += RunKilledAt(n, db, args, dir).killed;
    {
      sd::LogCapture log(sd::LogLevel::Warning);
      sd::PlayerPrefs::SetBackend(std::make_unique<sd::SqlitePrefs>(db));
      // Taken before ActiveData runs below, or the set-up would be completed before anyone had
      // looked at what the kill left.
      const nlohmann::json dump = sd::DumpPrefs(sd::PlayerPrefs::Backend());
      int present = 0;
      for (auto& [key, value] : firstRun.items()) {
        if (!dump.contains(key)) continue;
        ++present;
        EXPECT_EQ(dump[key], value) << key;
      }
      // The set-up's keys have to appear together. Some but not all of them would mean it was
      // stored in pieces, and the next launch might take it for done.
      EXPECT_TRUE(present == 0 || present == static_cast<int>(firstRun.size())) << "torn: " << dump.dump();
      setUp += present != 0;
      // The next launch's set-up.
      DataCache::ActiveData();
      const nlohmann::json after = sd::DumpPrefs(sd::PlayerPrefs::Backend());
      // A missing key reads as null here and fails the comparison instead of throwing. Keys
      // outside the set-up, such as those of the day check, are not looked at.
      for (auto& [key, value] : firstRun.items()) EXPECT_EQ(after.value(key, nlohmann::json()), value) << key;
      // The store is dropped while the log is still captured, so a warning given on closing counts
      // as well.
      sd::PlayerPrefs::SetBackend(nullptr);
      EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    }
    if (HasFailure()) break;
  }
  EXPECT_EQ(kills, kKillRounds);
  // Both outcomes have to occur, or the rounds would have tried one side of the moment at which
  // the set-up is stored.
  EXPECT_GT(setUp, 0) << "some kills should come after the set-up was stored";
  EXPECT_LT(setUp, kKillRounds) << "and some before";
}

TEST(StoreFaults, RunsSharingOneStoreKeepEveryWriteOfEach) {
  TempFolder dir;
  const std::string db = (dir.path / "prefs.db").string();
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  std::vector<std::string> scripts;
  for (const std::string& name : names) {
    std::vector<Write> w;
    // 600 writes at 0.002 s apart take 1.2 s, which fits the run's 1.5 s. Each run has 40 keys to
    // itself, rewritten over and over, and shares NumCoin with the others.
    for (int i = 0; i < 300; ++i) {
      w.push_back({fmt::format("{}{}", name, i % 40), i});
      w.push_back({"NumCoin", i});
    }
    scripts.push_back(dir.file(name + ".jsonl", ScriptText(w, 0.002)));
  }
  // All start together: one sets the new file up while the others open it.
  std::vector<int> codes(names.size(), -1);
  std::vector<std::string> errs(names.size());
  std::vector<std::thread> runs;
  for (size_t n = 0; n < names.size(); ++n)
    runs.emplace_back([&, n] {
      auto r = RunSim("--scene scenes/demo/core.json --dt 0.001 --max-seconds 1.5 --prefs " + db +
                      " --script " + scripts[n]);
      // Each thread writes to its own slot of vectors sized beforehand, so no lock is needed; the
      // slots are read after the joins.
      codes[n] = r.code;
      errs[n] = r.err;
    });
  for (auto& t : runs) t.join();
  for (size_t n = 0; n < names.size(); ++n) {
    EXPECT_EQ(codes[n], 0);
    // Waiting for another run's lock has to pass in silence: a single warning on stderr fails the
    // test.
    EXPECT_EQ(errs[n], "") << names[n];
  }
  sd::LogCapture log(sd::LogLevel::Warning);
  sd::SqlitePrefs store(db);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  // The last value of key k is the largest i up to 299 with i % 40 == k: k = 19 gives 19 + 40 * 7
  // = 299, and k = 20 gives 20 + 40 * 6 = 260.
  for (const std::string& name : names)
    for (int k = 0; k < 40; ++k)
      EXPECT_EQ(store.Get(fmt::format("{}{}", name, k)),
                sd::PrefValue(std::int32_t{k + 40 * ((299 - k) / 40)}))
          << name << k;
  // All four runs write 299 last, so the shared key ends at 299 whichever run finishes last.
  EXPECT_EQ(store.Get("NumCoin"), sd::PrefValue(std::int32_t{299}));
}

// --- Damaged, read-only and locked files -------------------------------------------------------

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leaves 301 values, the 300 notes and the coins; the read-only tests look for that count in the
// message. The store is closed on return, so the callers can change the file.
void MakeStore(const std::string& path) {
  sd::SqlitePrefs store(path);
  for (int i = 0; i < 300; ++i) store.Set(fmt::format("note{}", i), std::string(60, 'q'));
  store.Set("NumCoin", std::int32_t{777});
}

// Goes to the file through SQLite itself, past the game's own store class, which gives no way to
// make such contents.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

std::vector<std::string> PrefsLines(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.find("prefs:") != std::string::npos) out.push_back(line);
  return out;
}

TEST(StoreFaults, ABadStoreFileIsNamedOnceInPlainWordsKeptAsideAndThePlayGoesOn) {
  // File means the whole file is moved aside, Rows that the bad values alone are, and None that
  // there is nothing to keep.
  enum class Aside { File, Rows, None };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    // Null when the run should say nothing about the store.
    const char* says;
    Aside aside;
    bool saves;  // this run's writes are kept
  };
  const Case cases[] = {
      {"zero-length", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }, nullptr, Aside::None,
       true},
      {"truncated",
       [](const std::string& p) {
         MakeStore(p);
         // The extra 100 bytes put the cut inside a page, so the file is short and its last page
         // is incomplete too.
         fs::resize_file(p, fs::file_size(p) / 2 + 100);
       },
       "could not be read", Aside::File, true},
      {"garbage", [](const std::string& p) { std::ofstream(p) << std::string(6000, '\x9c'); },
       "could not be read", Aside::File, true},
      {"values of the wrong type",
       [](const std::string& p) {
         MakeStore(p);
         // The first row holds text where an int belongs. The second holds 2^32 + 1, which would
         // pass for a plain 1 if it were cut to 32 bits, so the range has to be checked and not
         // just the type.
         Sql(p,
             "INSERT OR REPLACE INTO prefs VALUES ('LevelMax', 'int', 'twelve');"
             "INSERT OR REPLACE INTO prefs VALUES ('firstPlayGame', 'int', 4294967297);");
       },
       "do not fit their type and were kept aside", Aside::Rows, true},
      // A store that would run code of its own on the game's writes is not used at all.
      {"a trigger refusing every write",
       [](const std::string& p) {
         MakeStore(p);
         Sql(p, "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;");
       },
       "it holds a trigger 'no' that this game never makes", Aside::File, true},
      {"a trigger that never ends",
       [](const std::string& p) {
         MakeStore(p);
         // The recursive query has no end, so a single insert with this trigger in place would
         // hang the game. The limit of ten seconds below is there to notice that.
         Sql(p,
             "CREATE TRIGGER spin AFTER INSERT ON prefs BEGIN WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
             "SELECT x + 1 FROM c) SELECT count(*) FROM c; END;");
       },
       "it holds a trigger 'spin'", Aside::File, true},
      {"a view",
       [](const std::string& p) {
         MakeStore(p);
         Sql(p, "CREATE VIEW v AS SELECT * FROM prefs;");
       },
       "it holds a view 'v'", Aside::File, true},
      {"a table of its own",
       [](const std::string& p) {
         MakeStore(p);
         Sql(p, "CREATE TABLE extra (x);");
       },
       "it holds a table 'extra'", Aside::File, true},
      {"the values' table defined otherwise",
       [](const std::string& p) {
         MakeStore(p);
         // The rows are carried over as they are and the table keeps its name, so its definition
         // is all that tells it apart.
         Sql(p,
             "ALTER TABLE prefs RENAME TO old; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT "
             "NOT "
             "NULL, value) WITHOUT ROWID; INSERT INTO prefs SELECT * FROM old; DROP TABLE old;");
       },
       "its table 'prefs' is not laid out as this game makes it", Aside::File, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string db = (dir.path / "prefs.db").string();
    c.damage(db);
    // Read after the damage and before the run, so the file set aside can be compared with it byte
    // for byte.
    const std::string before = ReadBytes(db);
    const std::string script = dir.file("s.jsonl", "{\"at\": 0.1, \"prefs\": {\"NumCoin\": 5}}\n");
    const auto start = std::chrono::steady_clock::now();
    auto r = RunSim("--max-seconds 0.5 --dump-prefs --prefs " + db + " --script " + script);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(r.code, 0) << r.err;
    const auto said = PrefsLines(r.err);
    if (c.says) {
      ASSERT_EQ(said.size(), 1u) << r.err;
      EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    } else {
      EXPECT_TRUE(said.empty()) << r.err;
    }
    // "not an error" is SQLite's text for a success code. Finding it would mean a message was
    // built from a connection that had no error to report.
    EXPECT_EQ(r.err.find("not an error"), std::string::npos);
    std::vector<fs::path> asideFiles;
    for (auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) asideFiles.push_back(e.path());
    if (c.aside == Aside::File) {
      ASSERT_EQ(asideFiles.size(), 1u);
      EXPECT_EQ(ReadBytes(asideFiles[0].string()), before) << "the bad file is kept as it was";
    } else {
      EXPECT_TRUE(asideFiles.empty());
    }
    // The run went on to the first level with a working store.
    auto dump = nlohmann::json::parse(r.out);
    // The script wrote this value after the damaged store had been dealt with, so it shows that
    // play went on with a store that takes writes.
    EXPECT_EQ(dump["NumCoin"]["value"], 5);
    EXPECT_EQ(dump["firstPlayGame"]["value"], 1);
    // An unreadable value is shown as the text that was stored, beside the key's new value. For
    // firstPlayGame both exist: the set-up gave it 1 and 4294967297 is kept next to it.
    if (c.aside == Aside::Rows) {
      EXPECT_EQ(dump["LevelMax"]["unreadable"][0]["stored"], "twelve") << dump.dump();
      EXPECT_EQ(dump["firstPlayGame"]["unreadable"][0]["stored"], "4294967297") << dump.dump();
      EXPECT_EQ(dump["note299"]["value"], std::string(60, 'q')) << "good values stay";
    }
    // Opening the store once more has to be silent. The run has already set the damage aside, so a
    // second warning would mean it was still in place.
    sd::LogCapture quiet(sd::LogLevel::Warning);
    EXPECT_EQ(sd::SqlitePrefs(db).Get("NumCoin"), sd::PrefValue(std::int32_t{5}));
    EXPECT_TRUE(quiet.lines().empty()) << "said once: " << quiet.lines()[0];
  }
}

TEST(StoreFaults, AReadOnlyStoreIsPlayedFromUnchangedWithOnePlainMessageAndNoSideFiles) {
  TempFolder dir;
  // The folder stays open to all users, so journal files could be made beside the store and their
  // absence at the end means something. The sticky bit keeps a user who does not own the store
  // from renaming or deleting it.
  fs::permissions(dir.path, fs::perms::all | fs::perms::sticky_bit);
  const std::string db = (dir.path / "prefs.db").string();
  MakeStore(db);
  fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadBytes(db);
  const std::string script = dir.file("s.jsonl", "{\"at\": 0.1, \"prefs\": {\"NumCoin\": 5}}\n");
  // The script has to be readable for the other user the run may switch to.
  fs::permissions(script, fs::perms::all);
  // The superuser may write any file: run as nobody then.
  const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string cmd = as + SD_SIM_BINARY + " --max-seconds 0.3 --dump-prefs --prefs " + db +
                          " --script " + script + " >" + (dir.path / "out").string() + " 2>" +
                          (dir.path / "err").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string err = ReadBytes((dir.path / "err").string());
  const auto said = PrefsLines(err);
  ASSERT_EQ(said.size(), 1u) << err;
  EXPECT_NE(said[0].find("is read-only; playing with the 301 value(s) it holds, but nothing will be saved"),
            std::string::npos)
      << said[0];
  EXPECT_EQ(err.find("not an error"), std::string::npos);
  auto dump = nlohmann::json::parse(ReadBytes((dir.path / "out").string()));
  EXPECT_EQ(dump["NumCoin"]["value"], 5) << "this run's writes live in memory";
  EXPECT_EQ(dump["note7"]["value"], std::string(60, 'q')) << "the stored values are played with";
  EXPECT_EQ(ReadBytes(db), before);
  // The prefix "prefs.db-" covers the names SQLite gives its side files, such as prefs.db-wal and
  // prefs.db-shm.
  for (auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find("prefs.db-"), std::string::npos) << e.path();
}

// Both cases come down to the same rule: a store that can be read but not written is played from
// memory, with one message, and the run ends normally.
TEST(StoreFaults, AReadableStoreIsAlwaysReadWithOneMessage) {
  // The superuser may write any file: the read-only case runs as nobody then.
  const std::string asNobody = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  struct Case {
    const char* name;
    bool readOnly;      // the file and its folder made read-only
    const char* limit;  // a shell's file-size limit for the run, in KB
    const char* says;
  };
  const Case cases[] = {
      {"read-only, with the last writes of a killed run in its journal", true, nullptr,
       "is read-only; playing with the 302 value(s) it holds"},
      {"on a disk that takes no more", false, "16", "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::permissions(dir.path, fs::perms::all);
    const std::string db = (dir.path / "prefs.db").string();
    MakeStore(db);
    if (c.readOnly) {
      // A run killed after a write: the write is only in the journal files beside the store.
      const std::string live = (dir.path / "live.db").string();
      fs::copy_file(db, live);
      // The copies below are taken while this store is open. Closing it would move the journal's
      // writes into the main file and remove the journal, and the case would test nothing. The
      // value "late" is new and NumCoin is replaced, which makes 302 values.
      sd::SqlitePrefs store(live);
      store.Set("NumCoin", std::int32_t{1900});
      store.Set("late", std::int32_t{1});
      ASSERT_GT(fs::file_size(live + "-wal"), 0u);
      fs::remove(db);
      for (const char* suffix : {"", "-wal", "-shm"}) fs::copy_file(live + suffix, db + suffix);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
      if (fs::exists(db + suffix))
        fs::permissions(db + suffix, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // With the folder read-only too, the run cannot make journal files of its own and has to read
    // those that are there.
    if (c.readOnly)
      fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string script = dir.file("s.jsonl", "{\"at\": 0.1, \"prefs\": {\"SoundVolum\": 0.25}}\n");
    // Through pipes: a size limit applies to every file the run writes, its output too.
    const std::string out = (dir.path / "out").string(), err = (dir.path / "err").string();
    // The limit is set inside the inner shell, so it binds the game and not the two cats that
    // write its output to files. The store's notes alone are 18 000 bytes, more than the 16 KB
    // allowed. With pipefail the game's own exit status is what the command returns.
    const std::string cmd = fmt::format(
        "bash -c 'set -o pipefail; ({} exec {}{} --max-seconds 0.3 --dump-prefs --prefs {} --script {}) 2> "
        ">(cat "
        ">{}) | cat >{}'",
        c.limit ? fmt::format("ulimit -f {};", c.limit) : "", c.readOnly ? asNobody : "", SD_SIM_BINARY, db,
        script, err, out);
    const int status = std::system(cmd.c_str());
    // Opened up again before the results are read, so that the folder can also be removed at the
    // end.
    fs::permissions(dir.path, fs::perms::all);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto said = PrefsLines(ReadBytes(err));
    ASSERT_EQ(said.size(), 1u) << ReadBytes(err);
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("nothing will be saved this run"), std::string::npos) << said[0];
    auto dump = nlohmann::json::parse(ReadBytes(out));
    EXPECT_EQ(dump["note7"]["value"], std::string(60, 'q')) << "the stored values are played with";
    // 1900 is in the journal and 777 in the main file, so the first case fails if the journal is
    // overlooked.
    EXPECT_EQ(dump["NumCoin"]["value"], c.readOnly ? 1900 : 777) << "also the journal's";
    EXPECT_EQ(dump["SoundVolum"]["value"], 0.25) << "this run's writes live in memory";
  }
}

// A locked store is not a damaged one: it must be neither moved aside nor changed.
TEST(StoreFaults, AStoreLockedByAnotherRunIsLeftAloneWithOnePlainMessage) {
  TempFolder dir;
  const std::string db = (dir.path / "prefs.db").string();
  MakeStore(db);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once instead of at a first write, so the file is locked
  // before the run starts and stays so until this connection closes.
  ASSERT_EQ(
      sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
      SQLITE_OK);
  auto r = RunSim("--max-seconds 0.3 --dump-prefs --prefs " + db);
  // Closing gives the lock back, which the check at the end needs to open the store itself.
  sqlite3_close(other);
  EXPECT_EQ(r.code, 0) << r.err;
  const auto said = PrefsLines(r.err);
  ASSERT_EQ(said.size(), 1u) << r.err;
  EXPECT_NE(said[0].find("another copy of the game may be using it"), std::string::npos) << said[0];
  EXPECT_EQ(sd::SqlitePrefs(db).Get("NumCoin"), sd::PrefValue(std::int32_t{777}));
}

}  // namespace
