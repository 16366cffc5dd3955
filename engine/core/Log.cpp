#include "engine/core/Log.h"

#include <algorithm>
#include <map>

namespace sd {

namespace {
struct SinkTable {
  int next = 1;
  std::map<int, Log::Sink> sinks;
};
SinkTable& table() {
  static SinkTable t;
  return t;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

int Log::AddSink(Sink sink) {
  int id = table().next++;
  table().sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) { table().sinks.erase(id); }
void Log::ClearSinks() { table().sinks.clear(); }

void Log::Write(LogLevel level, std::string_view text) {
  // Copy so a sink may remove itself while being called.
  auto sinks = table().sinks;
  for (auto& [id, sink] : sinks) sink(level, text);
}

LogCapture::LogCapture(LogLevel min) : min_(min) {
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    if (level >= min_) lines_.emplace_back(text);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace sd
