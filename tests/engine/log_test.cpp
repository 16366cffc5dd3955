/*
 * Checks that a capture gets finished lines from its level upwards, that a line below the level of
 * every sink is dropped before formatting, and how a setting's text becomes the console's level.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesLinesAtOrAboveItsLevel) {
  sd::LogCapture all;
  sd::LogCapture warnings(sd::LogLevel::Warning);
  sd::Log::Info("====> {}", sd::BoolText(true));
  sd::Log::Error("bad {}", 7);
  EXPECT_EQ(all.lines(), (std::vector<std::string>{"====> True", "bad 7"}));
  EXPECT_EQ(warnings.lines(), (std::vector<std::string>{"bad 7"}));
}

TEST(Log, ALineNoSinkTakesIsNotEvenFormatted) {
  int formatted = 0;
  sd::LogCapture warnings(sd::LogLevel::Warning);
  EXPECT_FALSE(sd::Log::Wants(sd::LogLevel::Info));
  EXPECT_TRUE(sd::Log::Wants(sd::LogLevel::Error));
  auto counted = [&] {
    ++formatted;
    return 1;
  };
  sd::Log::Info("{}", fmt::format("{}", counted()));  // the argument is built, the line is not
  // 600 characters and the "!" make 601; the last one shows that the tail was not cut off.
  const std::string longText(600, 'x');
  sd::Log::Warning("{}!", longText);  // longer than the stack buffer
  // C++ evaluates arguments before the call, so counted() runs once even though Info drops the
  // line.
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(warnings.lines().size(), 1u);
  EXPECT_EQ(warnings.lines()[0].size(), 601u);
  EXPECT_EQ(warnings.lines()[0].back(), '!');
}

// Unset and empty settings fall back to Warning silently; "verbose" names no level, so it falls
// back too but fills the complaint. "DEBUG" shows that capitals are accepted.
TEST(Log, APlayersConsoleShowsWarningsUnlessTheSettingNamesALevel) {
  struct Case {
    const char* setting;
    sd::LogLevel level;
    bool complains;
  } cases[] = {{nullptr, sd::LogLevel::Warning, false}, {"", sd::LogLevel::Warning, false},
               {"info", sd::LogLevel::Info, false},     {"DEBUG", sd::LogLevel::Debug, false},
               {"error", sd::LogLevel::Error, false},   {"verbose", sd::LogLevel::Warning, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::string complaint;
    EXPECT_EQ(sd::ConsoleLogLevel(c.setting, &complaint), c.level);
    EXPECT_EQ(!complaint.empty(), c.complains) << complaint;
  }
}
