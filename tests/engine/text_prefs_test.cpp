// The preference backend over a text store (the browser's local storage in the web build).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/TextPrefs.h"
#include "tests/engine/MemoryTextStore.h"

namespace {

using sd::PrefValue;
using sd::TextPrefs;
using sd::testing::MemoryTextStore;
using Data = MemoryTextStore::Data;

// The browser's storage is shared by a whole site, so the prefix, slash included, is what marks an
// entry as belonging to the game.
constexpr const char* kPrefix = "stickdash/";

// Opening twice on the same Data stands for a reload of the page: the second object can know only
// what the first one wrote to the store.
std::unique_ptr<TextPrefs> Open(const std::shared_ptr<Data>& data) {
  return std::make_unique<TextPrefs>(std::make_unique<MemoryTextStore>(data), kPrefix);
}

// Plain comparison is wrong for floats at two points: it takes -0.0 for 0.0, and a NaN is unequal
// even to itself. So bytes are compared, except that any NaN matches any other. The index check
// comes first because std::get throws when the other value holds a different type.
bool SameBits(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    return std::isnan(*fa) ? std::isnan(fb) : std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

TEST(TextPrefs, EveryValueSurvivesAReloadOfThePageBitForBit) {
  // Strings with a NUL inside are given with a length, as they would otherwise end there. The
  // lengths 10 and 15 take in the literal's closing NUL as well. "%41" must come back as these
  // three characters and not as the letter A, although a percent sign introduces an escape in the
  // stored form.
  const std::vector<sd::PrefEntry> entries = {
      {"NumCoin", std::int32_t{1250}},
      {"i.min", std::numeric_limits<std::int32_t>::min()},
      {"MusicVolum", 0.1f},
      {"f.denormal", std::numeric_limits<float>::denorm_min()},
      {"f.max", -std::numeric_limits<float>::max()},
      {"f.negzero", -0.0f},
      {"f.inf", std::numeric_limits<float>::infinity()},
      {"f.nan", std::numeric_limits<float>::quiet_NaN()},
      {"s.nul and bad bytes", std::string("a\0b\xff\xc3(\xed\xa0\x80", 10)},
      {"s.percent", std::string("100% %41 %")},
      {"s.utf8", std::string("\xc3\xa9t\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x8f\x83")},
      {"s.empty", std::string()},
      {"", std::string("empty key")},
      {std::string("key\0with nul %", 15), std::int32_t{3}},
      {"lastDayPlay", std::string("i:7")},  // text that looks like another type
  };
  auto data = std::make_shared<Data>();
  {
    auto first = Open(data);
    for (const auto& e : entries) first->Set(e.key, e.value);
  }
  sd::LogCapture log(sd::LogLevel::Warning);
  auto reopened = Open(data);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  // Equal counts rule out additional entries; the loop below then looks for each expected one.
  ASSERT_EQ(reopened->Entries().size(), entries.size());
  for (const auto& e : entries) {
    SCOPED_TRACE(::testing::PrintToString(e.key));
    auto got = reopened->Get(e.key);
    ASSERT_TRUE(got);
    EXPECT_TRUE(SameBits(*got, e.value)) << sd::PrefValueText(*got);
  }
  // Readable entries stay readable in the browser's tools.
  EXPECT_EQ(data->entries.at("stickdash/NumCoin"), "i:1250");
  // Nine significant digits are enough to bring back any 32-bit float exactly, which is why 0.1f
  // is not stored as "0.1".
  EXPECT_EQ(data->entries.at("stickdash/MusicVolum"), "f:0.100000001");
}

TEST(TextPrefs, KeysOfOtherPagesOfTheSiteAreNeitherReadNorDeleted) {
  auto data = std::make_shared<Data>();
  // Two of these nearly match: "stickdash" lacks the slash, and "stickdashX/NumCoin" differs
  // before it. A looser test of the prefix would claim them.
  data->entries = {{"theme", "dark"}, {"stickdash", "i:1"}, {"stickdashX/NumCoin", "i:5"}};
  auto store = Open(data);
  EXPECT_TRUE(store->Entries().empty());
  store->Set("NumCoin", std::int32_t{7});
  // Written by another tab of the game after this one started.
  data->entries["stickdash/LevelMax"] = "i:4";
  // The entry from the other tab is unknown to this object's memory, so DeleteAll has to go
  // through the keys in the store itself.
  store->DeleteAll();
  EXPECT_EQ(data->entries, (std::map<std::string, std::string>{
                               {"theme", "dark"}, {"stickdash", "i:1"}, {"stickdashX/NumCoin", "i:5"}}));
}

struct Unreadable {
  const char* name;
  std::string storedKey;  // after the prefix
  std::string text;
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class UnreadableEntryTest : public ::testing::TestWithParam<Unreadable> {};

// The limits are tight: 2147483648 is one more than the largest 32-bit integer, and "f:0.5 " is
// spoilt by its trailing space alone. A number must use up the whole text after the type mark.
INSTANTIATE_TEST_SUITE_P(Entries, UnreadableEntryTest,
                         ::testing::Values(Unreadable{"NoType", "NumCoin", "1250"},
                                           Unreadable{"UnknownType", "NumCoin", "x:1"},
                                           Unreadable{"IntNotANumber", "NumCoin", "i:12a"},
                                           Unreadable{"IntTooLarge", "NumCoin", "i:2147483648"},
                                           Unreadable{"IntEmpty", "NumCoin", "i:"},
                                           Unreadable{"FloatTrailing", "NumCoin", "f:0.5 "},
                                           Unreadable{"BrokenEscapeInText", "NumCoin", "s:50%"},
                                           Unreadable{"BrokenEscapeInKey", "Num%zzCoin", "i:5"},
                                           Unreadable{"Empty", "NumCoin", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnreadableEntryTest, IsSetAsideWithOneWarningAndReadsAsAbsent) {
  const Unreadable& c = GetParam();
  auto data = std::make_shared<Data>();
  // The second entry is well formed, to show that a bad neighbour does not keep it from being
  // read.
  data->entries = {{kPrefix + c.storedKey, c.text}, {"stickdash/LevelMax", "i:3"}};
  sd::LogCapture log(sd::LogLevel::Warning);
  auto store = Open(data);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("'stickdash/" + c.storedKey + "'"), std::string::npos) << log.lines()[0];

  EXPECT_FALSE(store->Has("NumCoin"));
  EXPECT_EQ(store->Get("LevelMax"), PrefValue(std::int32_t{3}));
  // The key is kept in its stored form, broken escape included. "%un" is not a hexadecimal escape,
  // which sets this name apart from keys in escaped form.
  const std::string aside = "stickdash/%unreadable:" + c.storedKey;
  ASSERT_TRUE(data->entries.count(aside)) << "the text must be kept";
  EXPECT_EQ(data->entries.at(aside), c.text);
  EXPECT_FALSE(data->entries.count(kPrefix + c.storedKey));

  // The game starts afresh from there, and the kept text stays out of its way.
  store->Set("NumCoin", std::int32_t{10});
  // DeleteAll clears the game's own values but must spare the entry set aside, as the count at the
  // end confirms.
  store->DeleteAll();
  // Emptied so that the next check sees the second opening alone: text already set aside must not
  // cause a warning again.
  log.clear();
  auto reopened = Open(data);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(reopened->Entries().empty());
  EXPECT_EQ(data->entries.count(aside), 1u);
}

TEST(TextPrefs, ARefusingStoreIsReportedOnceAndValuesLiveOnInMemory) {
  auto data = std::make_shared<Data>();
  auto store = Open(data);
  // Written while the store still accepts, so there is an older value for the refused write to
  // leave untouched.
  store->Set("LevelMax", std::int32_t{2});
  EXPECT_TRUE(store->persistent());

  data->refuse = true;
  sd::LogCapture log(sd::LogLevel::Warning);
  store->Set("NumCoin", std::int32_t{300});
  store->Set("NumCoin", std::int32_t{450});
  store->Set("LevelMax", std::int32_t{3});
  // Every Set still tries the store, so three refusals are counted although just the first is
  // logged.
  EXPECT_EQ(data->refused, 3);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("QuotaExceededError"), std::string::npos) << log.lines()[0];
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->Get("NumCoin"), PrefValue(std::int32_t{450}));
  EXPECT_EQ(store->Get("LevelMax"), PrefValue(std::int32_t{3}));
  EXPECT_EQ(data->entries.at("stickdash/LevelMax"), "i:2") << "the store keeps its last good value";
}

TEST(TextPrefs, AWriteOfSeveralKeysCutShortAtAnyStepIsKeptWholeOrNotAtAll) {
  using Kind = sd::PrefChange::Kind;
  const std::vector<sd::PrefChange> buy = {{Kind::Set, "NumCoin", std::int32_t{1300}},
                                           {Kind::Set, "skinSellect2", std::int32_t{2}},
                                           {Kind::Set, "skinSellect1", std::int32_t{1}},
                                           {Kind::Delete, "offer", {}}};
  // Sums up the four keys in one line. The three numbers must exist, since their values are read
  // without a check; for "offer" only its presence counts.
  auto state = [](const TextPrefs& p) {
    return sd::PrefValueText(*p.Get("NumCoin")) + " " + sd::PrefValueText(*p.Get("skinSellect1")) + " " +
           sd::PrefValueText(*p.Get("skinSellect2")) + (p.Get("offer") ? " offer" : "");
  };
  const std::string before = "1900 2 0 offer", after = "1300 1 2";
  int whole = 0, none = 0;
  // Each pass starts from fresh data and breaks off the same change at a later step than the pass
  // before.
  for (int cut = 0; cut <= 8; ++cut) {
    SCOPED_TRACE(cut);
    auto data = std::make_shared<Data>();
    {
      auto first = Open(data);
      first->Set("NumCoin", std::int32_t{1900});
      first->Set("skinSellect1", std::int32_t{2});
      first->Set("skinSellect2", std::int32_t{0});
      first->Set("offer", std::int32_t{1});
      // Set after the four preparing writes, so they do not count towards the cut. The store is
      // closed before the limit is lifted, so whatever it does on closing falls under the cut as
      // well.
      data->live = cut;
      first->Apply(buy);
    }
    data->live = -1;
    // Opening again is where a half-done change is either completed from the journal or dropped; a
    // mixture such as "1300 2 0 offer" would fail.
    const auto reopened = Open(data);
    const std::string got = state(*reopened);
    EXPECT_TRUE(got == before || got == after) << got;
    whole += got == after;
    none += got == before;
    EXPECT_FALSE(data->entries.count("stickdash/%journal")) << "the journal is gone once applied";
  }
  // Both outcomes must turn up. Otherwise the cuts would all lie on one side of the point where
  // the change takes hold, and the test would prove little.
  EXPECT_GT(whole, 0);
  EXPECT_GT(none, 0);
}

}  // namespace
