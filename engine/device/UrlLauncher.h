#pragma once
#include <string>

namespace sd {

// Hands a web address to the platform's browser without waiting for it: xdg-open on Linux, open
// on macOS, a new window on the web. No shell is involved; the address reaches the launcher as
// one argument. False, with the reason in whyNot, when nothing could be started. The caller
// checks the address first.
bool LaunchUrlInBrowser(const std::string& url, std::string* whyNot = nullptr);

}  // namespace sd
