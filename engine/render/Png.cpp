/*
 * Moves RGBA pictures between memory and disk through the stb libraries; a failure sets a message
 * that starts with the path.
 */
#include "engine/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace sd {

bool WritePng(const std::string& path, const Picture& p, std::string& error) {
  // The buffer must match the size exactly, or stb would read past its end.
  if (p.width <= 0 || p.height <= 0 || p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) {
    error = path + ": no picture to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
    error = path + ": cannot write the picture";
    return false;
  }
  return true;
}

std::optional<Picture> ReadPng(const std::string& path, std::string& error) {
  int w = 0, h = 0, n = 0;
  // The last argument forces four channels, while n receives the file's own count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
    return std::nullopt;
  }
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return p;
}

}  // namespace sd
