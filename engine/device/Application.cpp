/*
 * Keeps the process-wide quit flag, quit observer, identifier and address opener in one
 * function-local state that a reset puts back to its defaults. Quitting is only a request: it
 * raises a flag here and one in the world, and the loop has to read either. An address must pass
 * the web-address check before it reaches the custom opener or, without one, the browser launcher.
 */
#include "engine/device/Application.h"

#include "engine/core/Log.h"
#include "engine/core/Reset.h"
#include "engine/core/World.h"
#include "engine/device/UrlLauncher.h"
#include "engine/device/WebAddress.h"

namespace sd {

namespace {

constexpr const char* kDefaultIdentifier = "com.stickdash.game";

struct State {
  bool quitRequested = false;
  std::function<void()> onQuit;
  std::string identifier = kDefaultIdentifier;
  Application::UrlOpener opener;
};

State& state() {
  static State s;
  return s;
}

// The address as printable text: a refused address may hold line breaks, and a log entry stays
// one line.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
    // being escaped; a line feed becomes \x0a.
    if (b < 0x20 || b == 0x7f)
      out += fmt::format("\\x{:02x}", b);
    else
      out += c;
  }
  return out;
}

}  // namespace

void Application::Quit() {
  state().quitRequested = true;
  World::Get().RequestQuit();
  // Runs a copy, so the observer may replace itself; both flags are already raised by then.
  if (auto observer = state().onQuit) observer();
}

bool Application::QuitRequested() { return state().quitRequested; }
void Application::ResetQuit() { state().quitRequested = false; }
void Application::SetQuitObserver(std::function<void()> observer) { state().onQuit = std::move(observer); }

const std::string& Application::identifier() { return state().identifier; }
void Application::SetIdentifier(std::string id) { state().identifier = std::move(id); }

void Application::OpenURL(const std::string& url) {
  std::string whyNot;
  if (!IsOpenableWebAddress(url, &whyNot)) {
    Log::Warning("OpenURL: refused '{}': {}", Printable(url), whyNot);
    return;
  }
  auto opener = state().opener;
  if (opener) {
    if (!opener(url)) Log::Warning("OpenURL: could not open '{}': the opener did not take it", url);
  } else if (!LaunchUrlInBrowser(url, &whyNot)) {
    Log::Warning("OpenURL: could not open '{}': {}", url, whyNot);
  }
}

void Application::SetUrlOpener(UrlOpener opener) { state().opener = std::move(opener); }

SD_ON_RESET(Application, ResetOrder::Services, [] { state() = State{}; })

}  // namespace sd
