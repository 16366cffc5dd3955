#pragma once
// The game log. Lines go to every installed sink; with none installed they are dropped,
// which keeps the simulator and the tests quiet unless asked.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void ClearSinks();

  static void Write(LogLevel level, std::string_view text);

  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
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
