#pragma once
// The game log. Lines go to every installed sink that takes their level; with none installed
// they are dropped, which keeps the simulator and the tests quiet unless asked. A line no sink
// takes is never formatted, and one that is goes through a buffer on the stack (no allocation
// for lines of up to 500 characters).
#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);
// "debug", "info", "warning" or "error" (any case); empty for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view name);
// What a player's console shows: warnings and errors unless `setting` (SD_LOG, or the page's
// "log" query) names a level; a setting that names none says so once in `complaint`.
LogLevel ConsoleLogLevel(const char* setting, std::string* complaint = nullptr);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // The sink gets the lines of `min` and above. Returns an id for RemoveSink.
  static int AddSink(Sink sink, LogLevel min = LogLevel::Debug);
  static void RemoveSink(int id);
  static void ClearSinks();
  // Whether some sink takes lines of this level.
  static bool Wants(LogLevel level);

  static void Write(LogLevel level, std::string_view text);

  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Debug, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Info, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Warning, f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Format(LogLevel::Error, f, std::forward<A>(a)...);
  }

 private:
  template <class... A>
  static void Format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    if (!Wants(level)) return;
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), f, std::forward<A>(a)...);
    Write(level, std::string_view(line.data(), line.size()));
  }
};

// Collects log lines while alive; for tests.
class LogCapture {
 public:
  explicit LogCapture(LogLevel min = LogLevel::Debug);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  int id_;
  LogLevel min_;
  std::vector<std::string> lines_;
};

// Formats a bool the way the game's diagnostic lines print it.
inline const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace sd
