#pragma once
// Application services: quitting, the application identifier, opening a web address.
// Main thread only.
#include <functional>
#include <string>

namespace sd {

class Application {
 public:
  using UrlOpener = std::function<bool(const std::string& url)>;

  // Asks the app loop to end after the current frame: also raises the world's request
  // (World::quitRequested), so a loop that reads either one stops. Calls the quit observer, if any.
  static void Quit();
  static bool QuitRequested();
  // Clears a quit request (a new simulator run, a test).
  static void ResetQuit();
  static void SetQuitObserver(std::function<void()> observer);

  // The application identifier; "com.stickdash.game" unless set.
  static const std::string& identifier();
  static void SetIdentifier(std::string id);

  // Opens url in the browser when IsOpenableWebAddress accepts it; otherwise logs a warning and
  // does nothing. Does not wait for the browser. The opener is replaceable so that tests and the
  // simulator record addresses instead of starting a browser.
  static void OpenURL(const std::string& url);
  // An empty function restores the platform launcher (LaunchUrlInBrowser).
  static void SetUrlOpener(UrlOpener opener);
};

}  // namespace sd
