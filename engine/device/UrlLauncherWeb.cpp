// The web build's half of UrlLauncher.h: a new browser window.
#include "engine/device/UrlLauncher.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

namespace sd {

bool LaunchUrlInBrowser(const std::string& url, std::string* whyNot) {
  // The address travels as a pointer and is decoded on the JavaScript side; it is never part of
  // script text.
  (void)whyNot;
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
  return true;
}

}  // namespace sd

#endif
