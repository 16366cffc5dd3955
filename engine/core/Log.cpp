/*
 * Fans each log line out to the installed sinks, from any thread. Adding, removing or clearing
 * sinks builds a new list under the mutex, and Publish swaps it in together with the lowest level
 * a sink takes. Wants reads just that level, so an unwanted line costs one atomic load, while
 * Write takes the current list and calls each sink whose minimum the line meets. LogCapture adds a
 * sink on construction and removes it on destruction.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/core/Reset.h"

namespace sd {

namespace {
// Sinks are kept as an immutable list that is replaced on every change, so a writer takes a
// snapshot under the lock without copying and a sink may add or remove sinks while called.
struct SinkEntry {
  int id;
  LogLevel min;
  Log::Sink sink;
};
using SinkList = std::vector<SinkEntry>;
// One above Error (3 + 1 = 4), so with no sinks Wants refuses every level.
constexpr int kNoSink = static_cast<int>(LogLevel::Error) + 1;
struct SinkTable {
  std::mutex mutex;            // guards `sinks` and `next`
  // Recursive, so a sink that itself logs does not deadlock on its own thread.
  std::recursive_mutex write;  // one line at a time through the sinks, from any thread
  int next = 1;
  std::shared_ptr<const SinkList> sinks = std::make_shared<SinkList>();
  std::atomic<int> least{kNoSink};  // the lowest level some sink takes
};

// With the mutex held.
void Publish(SinkTable& t, std::shared_ptr<const SinkList> sinks) {
  int least = kNoSink;
  for (const SinkEntry& s : *sinks) least = std::min(least, static_cast<int>(s.min));
  t.sinks = std::move(sinks);
  // Relaxed order is enough: this is only an early filter, and Write checks each sink's own
  // minimum again.
  t.least.store(least, std::memory_order_relaxed);
}
SinkTable& table() {
  static SinkTable t;
  return t;
}
}  // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  std::string lower(name);
  // The cast matters: tolower is undefined for negative values other than EOF, which a plain char
  // can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (lower == LogLevelName(l)) return l;
  return std::nullopt;
}

LogLevel ConsoleLogLevel(const char* setting, std::string* complaint) {
  // An unset or empty setting is the normal case and raises no complaint.
  if (!setting || !*setting) return LogLevel::Warning;
  if (auto level = ParseLogLevel(setting)) return *level;
  if (complaint)
    *complaint = fmt::format(
        "log level '{}' is none of debug, info, warning, error: showing warnings and errors", setting);
  return LogLevel::Warning;
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

int Log::AddSink(Sink sink, LogLevel min) {
  SinkTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto next = std::make_shared<SinkList>(*t.sinks);
  // The counter keeps rising even after ClearSinks, so removing a stale id leaves later sinks
  // alone.
  const int id = t.next++;
  next->push_back({id, min, std::move(sink)});
  Publish(t, std::move(next));
  return id;
}

void Log::RemoveSink(int id) {
  SinkTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto next = std::make_shared<SinkList>(*t.sinks);
  next->erase(std::remove_if(next->begin(), next->end(), [id](const SinkEntry& s) { return s.id == id; }),
              next->end());
  Publish(t, std::move(next));
}

void Log::ClearSinks() {
  SinkTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Publish(t, std::make_shared<SinkList>());
}

bool Log::Wants(LogLevel level) {
  return static_cast<int>(level) >= table().least.load(std::memory_order_relaxed);
}

void Log::Write(LogLevel level, std::string_view text) {
  SinkTable& t = table();
  std::shared_ptr<const SinkList> sinks;
  {
    // Held only for the copy, since a sink may call AddSink or RemoveSink, which lock this mutex
    // too.
    std::lock_guard<std::mutex> lock(t.mutex);
    sinks = t.sinks;
  }
  if (sinks->empty()) return;
  std::lock_guard<std::recursive_mutex> lock(t.write);
  for (const SinkEntry& s : *sinks)
    if (level >= s.min) s.sink(level, text);
}

SD_ON_RESET(Log, ResetOrder::Services, &Log::ClearSinks)

LogCapture::LogCapture(LogLevel min) : min_(min) {
  id_ = Log::AddSink([this](LogLevel, std::string_view text) { lines_.emplace_back(text); }, min_);
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace sd
