// The desktop game: a window, the mouse button or the space bar as the finger.
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "engine/ads/AdsSystem.h"
#include "engine/audio/openal/OpenALOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsPath.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"
#include "engine/runtime/GameSettings.h"
#include "engine/runtime/StandardSystems.h"

namespace {

void LogToStderr() {
  sd::Log::AddSink([](sd::LogLevel level, std::string_view text) {
    std::fprintf(stderr, "[%s] %.*s\n", sd::LogLevelName(level), static_cast<int>(text.size()), text.data());
  });
}

}  // namespace

static int Play(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::puts(
          "usage: stickdash\nPlays Stick Dash in a window. Hold the left mouse button or the space bar to "
          "run.");
      return 0;
    }
  }
  LogToStderr();
  if (!glfwInit()) {
    std::fprintf(stderr,
                 "stickdash: cannot open a window (no display?). For headless play use stickdash-sim.\n");
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* window = glfwCreateWindow(540, 960, "Stick Dash", nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "stickdash: cannot create an OpenGL ES 3.0 window\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  sd::InstallStandardSystems({sd::Audio::Choose(std::getenv("SD_AUDIO"), [](std::string& why) {
    return std::unique_ptr<sd::AudioOutput>(sd::OpenALOutput::OpenDefault(why));
  })});
  sd::PlayerPrefs::SetBackend(std::make_unique<sd::SqlitePrefs>(sd::DefaultPrefsPath()));
  std::string error;
  auto adSettings = sd::ads::Settings::Load("ads.json", error);
  if (!adSettings) {
    std::fprintf(stderr, "stickdash: %s\n", error.c_str());
    glfwTerminate();
    return 2;
  }
  sd::ads::AdsSystem& ads = sd::World::Get().Install<sd::ads::AdsSystem>(
      {{sd::Phase::BeginFrame, 20}}, *adSettings,
      sd::ads::Options{static_cast<std::uint64_t>(std::time(nullptr))});
  if (!sd::LoadGameSettings("settings.json", error) || !sd::SceneManager::LoadNow(0, error)) {
    std::fprintf(stderr, "stickdash: %s\n", error.c_str());
    glfwTerminate();
    return 2;
  }

  double last = glfwGetTime();
  bool wasDown = false;
  while (!glfwWindowShouldClose(window) && !sd::Application::QuitRequested() &&
         !sd::World::Get().quitRequested()) {
    glfwPollEvents();
    double x = 0, y = 0;
    int w = 0, h = 0;
    glfwGetCursorPos(window, &x, &y);
    glfwGetWindowSize(window, &w, &h);
    bool down = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS ||
                glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS;
    // An advert on screen takes the pointer: a press goes to its close control, not to the game.
    if (ads.overlay()) {
      if (down && !wasDown && w > 0 && h > 0)
        ads.Click({static_cast<float>(x / w), static_cast<float>((h - y) / h)});
      wasDown = down;
      down = false;
    } else {
      wasDown = down;
    }
    sd::Input::SetPointer(down, {static_cast<float>(x), static_cast<float>(h - y)});
    const double now = glfwGetTime();
    sd::World::Get().Step(now - last);
    last = now;
    sd::World::Get().Render();

    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    glViewport(0, 0, fw, fh);
    // Until the renderer draws the scene: a sky colour that shows the finger state.
    if (down)
      glClearColor(0.98f, 0.78f, 0.35f, 1);
    else
      glClearColor(0.45f, 0.72f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
  }
  sd::ResetAll();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

// The game itself never throws; should a library it calls do so, the player gets a message, not an
// abort with nothing said.
int main(int argc, char** argv) {
  try {
    return Play(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stickdash: stopped by an unexpected fault: %s\n", e.what());
    return 1;
  }
}
