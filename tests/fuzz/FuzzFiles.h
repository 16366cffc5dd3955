#pragma once
// A fuzz input as a small set of content files: the first section is "level.json", each line
// "--- NAME" starts the file NAME. The loader reads them through the assets' file provider, so a
// prefab's includes resolve inside the input and nothing comes from the disk.
#include <map>
#include <optional>
#include <string>

#include "engine/core/Assets.h"

namespace sdfuzz {

inline std::map<std::string, std::string> SplitFiles(const std::string& text) {
  std::map<std::string, std::string> files;
  std::string name = "level.json";
  std::string body;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind("--- ", 0) == 0) {
      files.emplace(name, body);
      name = line.substr(4);
      body.clear();
    } else {
      body += line;
      body += '\n';
    }
    at = end + 1;
  }
  files.emplace(name, body);
  return files;
}

inline void Serve(std::map<std::string, std::string> files) {
  sd::Assets::SetFileProvider(
      [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
      });
}

}  // namespace sdfuzz
