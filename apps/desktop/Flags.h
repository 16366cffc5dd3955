#pragma once
// The desktop program's command line.
#include <optional>
#include <string>

#include "engine/ads/AdSettings.h"

namespace stickdash {

struct Flags {
  bool help = false, version = false;
  // Window.
  int windowWidth = 0, windowHeight = 0;  // 0: a phone-shaped window that fits the screen
  bool fullscreen = false;
  std::optional<std::string> prefs;
  std::optional<std::string> assets;  // the content folder; found beside the program when absent
  int samples = 0;                    // the window: what suits the device
  // Pixels the interface keeps clear of at the left, top, right and bottom edges, as a phone's
  // notch and bars would cover them (the window and screenshots).
  int safeInsets[4] = {0, 0, 0, 0};
  std::optional<int> pictureSamples;
  // Screenshot runs.
  std::optional<std::string> screenshot;
  int start = 0;
  std::optional<std::string> scene;
  double seconds = 2;
  std::string bot = "idle";
  std::optional<std::string> script;
  sd::ads::Overrides ads;
  unsigned seed = 0;
  int width = 540, height = 960;
};

std::string Usage();
// Nullopt with `error` set on a bad flag.
std::optional<Flags> ParseFlags(int argc, char** argv, std::string& error);

}  // namespace stickdash
