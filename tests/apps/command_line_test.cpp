// The command-line parser the programs share: which word is a flag, a value or a list, and which
// fault is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/common/CommandLine.h"

namespace {

using sd::app::CommandLine;

// Receives what the handlers from Line() read. Each case uses a fresh one, so a field still at its
// default means its flag was not handled before parsing ended.
struct Parsed {
  bool quiet = false;
  std::string name;
  std::vector<std::string> words;
  int listed = 0;  // times the list flag was given
};

// The handlers capture p by reference, so the Parsed must outlive the returned CommandLine.
CommandLine Line(Parsed& p) {
  CommandLine line;
  line.Switch({"--quiet", "-q"}, [&] { p.quiet = true; });
  // A value handler answers with an error text, where empty means accepted. "bad" returns before
  // the assignment, so the name stays empty.
  line.Value("--name", [&](const std::string& v) -> std::string {
    if (v == "bad") return "--name refuses '" + v + "'";
    p.name = v;
    return "";
  });
  line.Words("--check", [&](std::vector<std::string> w) {
    ++p.listed;
    p.words.insert(p.words.end(), w.begin(), w.end());
  });
  return line;
}

TEST(CommandLine, FlagsValuesAndLists) {
  struct Case {
    std::vector<const char*> args;
    std::string error;  // empty: parses
    bool quiet;
    std::string name;
    std::vector<std::string> words;
  };
  // A list runs up to the next word starting with two dashes: in "--check 1 -q --quiet 2" it takes
  // "1" and "-q", --quiet ends it, and "2" is left over as an unknown flag. Parsing stops at the
  // first fault, so "--bogus" after a refused "bad" goes unreported.
  const std::vector<Case> cases = {
      {{}, "", false, "", {}},
      {{"-q", "--name", "x"}, "", true, "x", {}},
      {{"--name", "--quiet"}, "", false, "--quiet", {}},  // a value is the next word, whatever it is
      {{"--check", "1", "-q", "--quiet", "2"}, "unknown flag '2' (see --help)", true, "", {"1", "-q"}},
      {{"--check", "a", "--check", "b", "--name", "n"}, "", false, "n", {"a", "b"}},
      {{"--check"}, "", false, "", {}},
      {{"--name"}, "--name needs a value", false, "", {}},
      {{"--name", "bad", "--bogus"}, "--name refuses 'bad'", false, "", {}},
      {{"--bogus", "--name"}, "unknown flag '--bogus' (see --help)", false, "", {}},
      {{"--Quiet"}, "unknown flag '--Quiet' (see --help)", false, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    Parsed p;
    std::string error;
    EXPECT_EQ(Line(p).Parse(static_cast<int>(argv.size()), argv.data(), error), c.error.empty());
    EXPECT_EQ(error, c.error);
    // Checked for failing lines too: whatever was handled before the fault stays set.
    EXPECT_EQ(p.quiet, c.quiet);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.words, c.words);
  }
}

TEST(CommandLine, SharedValueChecks) {
  using namespace sd::app::flags;
  // Starts outside the accepted 0 to 10, so a write by a refused word would show.
  long long n = -1;
  for (const char* bad : {"", "x", "5x", " 5", "+5", "11", "-1", "99999999999999999999"})
    EXPECT_FALSE(WholeNumber(bad, 0, 10, n)) << bad;
  EXPECT_EQ(n, -1) << "a refused word changes nothing";
  EXPECT_TRUE(WholeNumber("10", 0, 10, n));
  EXPECT_EQ(n, 10);

  double d = -1;
  // "1e999" is well formed but too large for a double.
  for (const char* bad : {"", "1s", "nan", "inf", "1e999"}) EXPECT_FALSE(Number(bad, d)) << bad;
  EXPECT_TRUE(Number("2.5e-1", d));
  EXPECT_EQ(d, 0.25);

  int w = 0, h = 0;
  // 15 and 8193 lie one outside the limits that 16x8192 meets exactly.
  for (const char* bad : {"100", "100x", "x100", "15x100", "100x8193", "100x100x", "100 x100", "-20x20"})
    EXPECT_FALSE(Size(bad, w, h)) << bad;
  EXPECT_TRUE(Size("16x8192", w, h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8192);
}

}  // namespace
