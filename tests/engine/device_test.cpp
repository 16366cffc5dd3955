/*
 * Checks the device layer: random draws, opening web addresses, quitting, vibration and the text
 * for a date. Much of what it exercises is static state shared by the whole process, such as the
 * generator, the hooks, PATH and the time locale, so tests seed or set it first and put back what
 * could leak into others. Web addresses go to a recording opener by default; the launcher tests
 * clear it, so that OpenURL reaches the platform's own launcher through PATH. Date tests compare
 * text built from calendar fields, including fields out of range, and pin the locale where the
 * exact text matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Reset.h"
#include "engine/core/World.h"
#include "engine/device/Application.h"
#include "engine/device/DateText.h"
#include "engine/device/Handheld.h"
#include "engine/device/Pcg32.h"
#include "engine/device/Random.h"
#include "engine/device/WebAddress.h"
#include "engine/runtime/StandardSystems.h"
#include "tests/engine/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::testing::TempDir;

// --- Random --------------------------------------------------------------------------------------

TEST(Pcg32, MatchesThePublishedReferenceOutput) {
  // The first outputs of the reference implementation seeded with (42, 54).
  sd::Pcg32 rng(42, 54);
  const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t e : expected) EXPECT_EQ(rng.Next(), e);
}

// A mixed sequence of every kind of draw, to compare runs.
std::vector<double> Draws() {
  std::vector<double> out;
  // Mixes integer ranges, float ranges and plain values, 150 draws in all, because the three share
  // one generator: a kind that consumed a different amount of state would shift everything after
  // it.
  for (int i = 0; i < 50; ++i) {
    out.push_back(sd::Random::Range(0, 1000));
    out.push_back(sd::Random::Range(-3.f, 3.f));
    out.push_back(sd::Random::value());
  }
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  sd::Random::InitState(1234);
  auto first = Draws();
  sd::Random::InitState(1234);
  EXPECT_EQ(Draws(), first);
  sd::Random::InitState(1235);
  EXPECT_NE(Draws(), first);

  sd::Random::InitState(99);
  // Saved before any draw, so restoring it must replay the sequence from its start just as
  // reseeding would.
  auto saved = sd::Random::state();
  auto fromSaved = Draws();
  sd::Random::set_state(saved);
  EXPECT_EQ(Draws(), fromSaved);
}

TEST(Random, SeededSequenceIsFixedAcrossPlatforms) {
  // Pinned: a change here changes every seeded race and replay.
  sd::Random::InitState(42);
  // The order of these calls is part of what is pinned, since each draw advances the state for the
  // next. The float results are compared exactly on purpose.
  EXPECT_EQ(sd::Random::Range(0, 100), 83);
  EXPECT_EQ(sd::Random::Range(-50, 50), 47);
  EXPECT_EQ(sd::Random::value(), 0.727008104f);
  EXPECT_EQ(sd::Random::Range(10.f, 20.f), 15.1493759f);
}

TEST(Random, IntegerRangesStayInsideAndReachEveryValue) {
  sd::Random::InitState(5);
  // The upper bound is excluded, so {0, 1} can only give 0. The last two cases sit at the ends of
  // int, where careless arithmetic would overflow.
  struct Case {
    int min, max;
  } cases[] = {{0, 1}, {-2, 3}, {7, 10}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 2, INT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("[{}, {})", c.min, c.max));
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
      int r = sd::Random::Range(c.min, c.max);
      ASSERT_GE(r, c.min);
      ASSERT_LT(r, c.max);
      seen.insert(r);
    }
    // The bounds are already checked, so the count matches only if every value turned up: [-2, 3)
    // must give five different numbers.
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min);
  }
  // The widest range has no overflow (the sanitizer build checks) and covers both signs.
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    // The span is 2^32 - 1 = 4294967295, which does not fit in an int.
    int r = sd::Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(r, INT_MAX);
    (r < 0 ? negative : positive) = true;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangesAreInclusiveAndFinite) {
  sd::Random::InitState(6);
  constexpr float kMax = std::numeric_limits<float>::max();
  // The third range is only about 13 float steps wide, so rounding could easily push a result past
  // an end. In the last, max - min overflows to infinity, which is why each draw is checked for
  // being finite.
  struct Case {
    float min, max;
  } cases[] = {{0.f, 1.f}, {-1.5f, 2.5f}, {100.f, 100.0001f}, {-kMax, kMax}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("[{}, {}]", c.min, c.max));
    // Each starts at the opposite end, so the first draws replace them.
    float lowest = c.max, highest = c.min;
    for (int i = 0; i < 2000; ++i) {
      float r = sd::Random::Range(c.min, c.max);
      ASSERT_TRUE(std::isfinite(r));
      ASSERT_GE(r, c.min);
      ASSERT_LE(r, c.max);
      lowest = std::min(lowest, r);
      highest = std::max(highest, r);
    }
    // Spread over the range, not stuck at one end.
    EXPECT_LT(lowest, c.min + (c.max / 4 - c.min / 4));
    // A quarter of the range is worked out as max/4 - min/4, because max - min would overflow in
    // the widest case. For [-1.5, 2.5] the quarter is 1: the lowest draw must fall below -0.5 and
    // the highest above 1.5.
    EXPECT_GT(highest, c.max - (c.max / 4 - c.min / 4));
  }
  for (int i = 0; i < 2000; ++i) {
    float v = sd::Random::value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
  }
}

TEST(Random, AnEmptyOrReversedRangeGivesItsMinimum) {
  sd::Random::InitState(8);
  auto before = sd::Random::state();
  EXPECT_EQ(sd::Random::Range(5, 5), 5);
  EXPECT_EQ(sd::Random::Range(7, 3), 7);
  EXPECT_EQ(sd::Random::Range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(sd::Random::Range(2.f, 2.f), 2.f);
  EXPECT_EQ(sd::Random::Range(3.f, 1.f), 3.f);
  EXPECT_EQ(sd::Random::state(), before) << "an empty range draws nothing";
}

// --- Application ---------------------------------------------------------------------------------

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records addresses instead of opening a browser, and reports success. The lambda holds
    // `this`, so TearDown has to clear it before the fixture goes away.
    sd::Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    sd::Application::SetUrlOpener({});
    sd::Application::SetQuitObserver({});
    sd::Application::ResetQuit();
    sd::Application::SetIdentifier("com.stickdash.game");
  }
  std::vector<std::string> opened;
};

TEST_F(ApplicationTest, OpensOnlyWellFormedWebAddresses) {
  // The address is a std::string so that it can hold a zero byte. That case passes the length 22,
  // twenty characters plus the zero and the 'x'; without it the string would end at the zero and
  // look like a valid address.
  struct Case {
    std::string url;
    bool accepted;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.stickdash.game", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/Path", true},
      {"hTtP://example.com:8080/a?b=c#d", true},
      {"https://user:pw@example.com/", true},
      {"http://[::1]:8080/", true},
      {"https://example.com/caf\xc3\xa9?q=\xe2\x98\x83", true},
      {"https://example.com/a?x=$(reboot)&y=`id`;'z'", true},  // no shell ever sees it
      {"", false},
      {"example.com", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"http://:8080/", false},
      {"http://user@/", false},
      {"http://[]/", false},
      {"http://[::1/", false},
      {" https://example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n--flag", false},
      {"https://example.com/\ta", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
      {"https://example.com/\xc2\x85", false},      // next line (C1 control)
      {"https://example.com/\xc2\xa0", false},      // no-break space
      {"https://example.com/\xe2\x80\xa8", false},  // line separator
      {"https://example.com/\xff", false},          // not UTF-8
      {"https://example.com/\xe2\x98", false},      // cut-off sequence
      {"https://example.com/\xc0\xaf", false},      // overlong '/'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    sd::LogCapture warnings(sd::LogLevel::Warning);
    sd::Application::OpenURL(c.url);
    if (c.accepted) {
      // The opener must get the address exactly as given, with the case of scheme and host
      // unchanged.
      EXPECT_EQ(opened, std::vector<std::string>{c.url});
      EXPECT_TRUE(warnings.lines().empty());
    } else {
      EXPECT_TRUE(opened.empty());
      ASSERT_EQ(warnings.lines().size(), 1u);
      EXPECT_TRUE(warnings.contains("refused")) << warnings.lines()[0];
      // Refused addresses may contain a line break themselves, and the warning must not carry it
      // into the log.
      EXPECT_EQ(warnings.lines()[0].find('\n'), std::string::npos) << "one log line";
    }
    // The predicate on its own must agree with what OpenURL did.
    EXPECT_EQ(sd::IsOpenableWebAddress(c.url), c.accepted);
  }
}

TEST_F(ApplicationTest, AnOpenerThatFailsIsReported) {
  sd::Application::SetUrlOpener([](const std::string&) { return false; });
  sd::LogCapture warnings(sd::LogLevel::Warning);
  sd::Application::OpenURL("https://example.com");
  ASSERT_EQ(warnings.lines().size(), 1u);
  EXPECT_TRUE(warnings.contains("https://example.com"));
}

// Puts a stand-in for xdg-open first on PATH that writes its argument count and arguments to a
// file, then lingers, like a browser launcher that does not return at once.
class FakeLauncher {
 public:
  FakeLauncher() {
    const std::string script = dir / "xdg-open";
    // The arguments go to a ".part" file that is then renamed, so args.txt is complete as soon as
    // it exists. The stream is a temporary, closed at the end of this statement, before anything
    // runs the script.
    std::ofstream(script) << "#!/bin/sh\nexec 2>/dev/null\n"
                          << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << out()
                          << ".part'\nmv '" << out() << ".part' '" << out() << "'\nsleep 2\n";
    ::chmod(script.c_str(), 0755);
    // The old PATH is kept behind the new folder, because the script itself needs mv and sleep
    // from it.
    if (const char* p = std::getenv("PATH")) oldPath_ = p;
    ::setenv("PATH", (dir.path().string() + ":" + oldPath_).c_str(), 1);
  }
  // Runs before the member `dir` is destroyed, so PATH stops naming the folder before it is
  // removed.
  ~FakeLauncher() { ::setenv("PATH", oldPath_.c_str(), 1); }

  std::string out() const { return dir / "args.txt"; }
  // The recorded lines, waiting up to five seconds for them.
  std::string WaitForArgs() const {
    for (int i = 0; i < 500 && !fs::exists(out()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the wait ran out, the file cannot be opened and the result is an empty string, so the
    // caller's comparison fails instead of hanging.
    std::ifstream in(out());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempDir dir;

 private:
  std::string oldPath_;
};

TEST_F(ApplicationTest, ThePlatformLauncherGetsTheAddressAsOneArgumentAndIsNotAwaited) {
  sd::Application::SetUrlOpener({});
  FakeLauncher launcher;
  // Full of characters a shell would act on. ${IFS} takes the place of a space, which the address
  // check would refuse; if a shell ever expanded this, a file named "pwned" would appear in the
  // working directory.
  const std::string url = "https://example.com/a?x=$(touch${IFS}pwned)&y=`id`;z='q'|w>v";
  sd::LogCapture warnings(sd::LogLevel::Warning);
  auto start = std::chrono::steady_clock::now();
  sd::Application::OpenURL(url);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500))
      << "the launcher sleeps 2 s; OpenURL must not wait for it";
  // The first line is the argument count: 1 shows the address was not split.
  EXPECT_EQ(launcher.WaitForArgs(), "1\n" + url + "\n");
  EXPECT_TRUE(warnings.lines().empty());
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ApplicationTest, AMissingPlatformLauncherIsReported) {
  sd::Application::SetUrlOpener({});
  TempDir emptyDir;
  // Copied into a string because setenv may invalidate the pointer from getenv. PATH is put back
  // before the first ASSERT, which would leave the test early on failure.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", emptyDir.path().c_str(), 1);
  sd::LogCapture warnings(sd::LogLevel::Warning);
  sd::Application::OpenURL("https://example.com");
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(warnings.lines().size(), 1u);
  EXPECT_TRUE(warnings.contains("xdg-open")) << warnings.lines()[0];
}

TEST_F(ApplicationTest, QuitIsRecordedAndObserved) {
  int heard = 0;
  sd::FreshStart();
  sd::Application::SetQuitObserver([&] { ++heard; });
  EXPECT_FALSE(sd::Application::QuitRequested());
  sd::Application::Quit();
  EXPECT_TRUE(sd::Application::QuitRequested());
  EXPECT_TRUE(sd::World::Get().quitRequested()) << "the frame loop must hear it too";
  EXPECT_EQ(heard, 1);
  sd::ResetAll();
  EXPECT_FALSE(sd::Application::QuitRequested()) << "a fresh start forgets the request";
  EXPECT_FALSE(sd::World::Get().quitRequested());
}

TEST_F(ApplicationTest, IdentifierDefaultsToTheGamesAndCanBeSet) {
  // Holds in any test order because TearDown restores this identifier after each test of the
  // fixture.
  EXPECT_EQ(sd::Application::identifier(), "com.stickdash.game");
  sd::Application::SetIdentifier("com.example.other");
  EXPECT_EQ(sd::Application::identifier(), "com.example.other");
}

TEST(Handheld, VibrationsAreCountedAndPassedToTheHook) {
  sd::Handheld::ResetVibrateCount();
  int hooked = 0;
  sd::Handheld::SetVibrateHook([&] { ++hooked; });
  sd::Handheld::Vibrate();
  sd::Handheld::Vibrate();
  sd::Handheld::SetVibrateHook({});
  // Without a hook the call is still counted, hence three vibrations but only two hook calls.
  sd::Handheld::Vibrate();
  EXPECT_EQ(sd::Handheld::VibrateCount(), 3);
  EXPECT_EQ(hooked, 2);
  sd::Handheld::ResetVibrateCount();
  EXPECT_EQ(sd::Handheld::VibrateCount(), 0);
}

// --- Date text -----------------------------------------------------------------------------------

std::tm Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // std::tm counts years from 1900 and months from 0, so Day(2024, 3, 5) stores 124, 2 and 5.
  // Nothing is normalised here, which lets tests pass days and months out of range.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(DateText, SameDayGivesTheSameTextAndOtherDaysDiffer) {
  EXPECT_EQ(sd::DateTextFor(Day(2024, 3, 5, 0, 0, 1)), sd::DateTextFor(Day(2024, 3, 5, 23, 59, 59)));
  // February 2024 has 29 days, so its 34th day is 5 March.
  EXPECT_EQ(sd::DateTextFor(Day(2024, 3, 5)), sd::DateTextFor(Day(2024, 2, 34, 12)))
      << "out-of-range fields name the same day";
  struct Pair {
    std::tm a, b;
  } differing[] = {
      {Day(2024, 3, 5, 23, 59, 59), Day(2024, 3, 6, 0, 0, 0)},
      {Day(2024, 2, 29), Day(2024, 3, 1)},
      {Day(2023, 12, 31), Day(2024, 1, 1)},
      {Day(2024, 3, 5), Day(2025, 3, 5)},
      {Day(2024, 3, 5), Day(2024, 5, 3)},
  };
  for (const auto& p : differing) {
    SCOPED_TRACE(sd::DateTextFor(p.a));
    EXPECT_NE(sd::DateTextFor(p.a), sd::DateTextFor(p.b));
  }
}

// Runs the body with LC_TIME set to name, restoring the locale afterwards.
template <class F>
void WithTimeLocale(const char* name, F body) {
  sd::DateTextFor(Day(2000, 1, 1));  // the environment's locale is taken once, on first use
  // setlocale with a null name only asks for the current locale. The answer is copied because the
  // next call may overwrite the returned text. Without the DateTextFor call above, the first one
  // inside the body could replace the locale under test.
  std::string old = std::setlocale(LC_TIME, nullptr);
  ASSERT_NE(std::setlocale(LC_TIME, name), nullptr);
  body();
  std::setlocale(LC_TIME, old.c_str());
}

TEST(DateText, IsTheLocalesShortDateAndLongTimeAtMidnight) {
  WithTimeLocale("C", [] {
    // The time of day is dropped: 17:42:09 becomes midnight. The lines below carry fields over:
    // month 13 is January of the next year, month 0 is December of the year before, and day 0 of
    // March is the last of February, the 29th in a leap year.
    EXPECT_EQ(sd::DateTextFor(Day(2024, 3, 5, 17, 42, 9)), "03/05/24 00:00:00");
    EXPECT_EQ(sd::DateTextFor(Day(2024, 1, 32)), "02/01/24 00:00:00");
    EXPECT_EQ(sd::DateTextFor(Day(2024, 13, 1)), "01/01/25 00:00:00");
    EXPECT_EQ(sd::DateTextFor(Day(2024, 0, 1)), "12/01/23 00:00:00");
    EXPECT_EQ(sd::DateTextFor(Day(2024, 3, 0)), "02/29/24 00:00:00");
  });
}

TEST(DateText, TodayFollowsTheOverrideAndOtherwiseTheClock) {
  // The override is set to nine o'clock but must read the same as the plain day, as only the date
  // counts.
  sd::SetTodayOverride(Day(2030, 7, 14, 9));
  EXPECT_EQ(sd::TodayText(), sd::DateTextFor(Day(2030, 7, 14)));
  // An empty override hands control back to the clock, which the rest of the test relies on.
  sd::SetTodayOverride(std::nullopt);

  auto localToday = [] {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return sd::DateTextFor(t);
  };
  std::string before = localToday();
  std::string today = sd::TodayText();
  std::string after = localToday();
  EXPECT_TRUE(today == before || today == after) << today;  // midnight may pass in between
}

}  // namespace
