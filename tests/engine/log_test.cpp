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
