#pragma once
// Reading and writing PNG pictures (RGBA, rows from the top down).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sd {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// False with `error` naming the file when it cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
std::optional<Picture> ReadPng(const std::string& path, std::string& error);

}  // namespace sd
