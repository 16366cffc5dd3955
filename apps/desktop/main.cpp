// The desktop game: a window, the mouse button, the space bar or a touch as the finger.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/AdvertPress.h"
#include "apps/common/BackAction.h"
#include "apps/common/Boot.h"
#include "apps/desktop/Flags.h"
#include "apps/desktop/Screenshot.h"
#include "engine/audio/openal/OpenALOutput.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/device/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsPath.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/GroundProbe.h"

namespace {

// The log on stderr: warnings and errors, the game's trace too with SD_LOG=info, the engine's
// with SD_LOG=debug.
void LogToStderr() {
  std::string complaint;
  const sd::LogLevel min = sd::ConsoleLogLevel(std::getenv("SD_LOG"), &complaint);
  if (!complaint.empty()) std::fprintf(stderr, "stickdash: %s\n", complaint.c_str());
  sd::Log::AddSink(
      [](sd::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", sd::LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
      },
      min);
}

// The system's locale, for the display texts when there is a table for its language (the
// player's own choice in the settings, once made, wins when the start scene loads).
std::optional<std::string> SystemLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return std::string(v);
  return std::nullopt;
}

struct WindowState {
  bool fullscreen = false;
  int x = 0, y = 0, width = 0, height = 0;  // the windowed place, to go back to
  bool escape = false, focusLost = false, toggleFullscreen = false;
  // A press since the last frame: a click quicker than a frame still reaches the game as a press
  // in one frame and a release in the next.
  bool pressed = false;
  sd::AdvertPress advertPress;
};

void ToggleFullscreen(GLFWwindow* w, WindowState& s) {
  if (!s.fullscreen) {
    glfwGetWindowPos(w, &s.x, &s.y);
    glfwGetWindowSize(w, &s.width, &s.height);
    GLFWmonitor* m = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = m ? glfwGetVideoMode(m) : nullptr;
    if (!mode) return;
    glfwSetWindowMonitor(w, m, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    glfwSetWindowMonitor(w, nullptr, s.x, s.y, s.width, s.height, 0);
  }
  s.fullscreen = !s.fullscreen;
}

// A phone-shaped window, as tall as the screen comfortably allows.
void DefaultWindowSize(int& w, int& h) {
  int areaW = 1280, areaH = 720;
  if (GLFWmonitor* m = glfwGetPrimaryMonitor()) {
    int x = 0, y = 0;
    glfwGetMonitorWorkarea(m, &x, &y, &areaW, &areaH);
    if (areaW <= 0 || areaH <= 0)
      if (const GLFWvidmode* mode = glfwGetVideoMode(m)) areaW = mode->width, areaH = mode->height;
  }
  h = std::clamp(static_cast<int>(areaH * 0.9), 320, 1200);
  w = h * 9 / 16;
  if (w > areaW) {
    w = areaW;
    h = w * 16 / 9;
  }
}

int Play(const stickdash::Flags& flags) {
  if (!glfwInit()) {
    std::cerr << "stickdash: cannot open a window (no display?). Pictures without a display: "
                 "stickdash --screenshot FILE.png; headless play: stickdash-sim.\n";
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_SAMPLES, 0);  // the renderer multisamples on its own
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  int w = flags.windowWidth, h = flags.windowHeight;
  if (w <= 0) DefaultWindowSize(w, h);
  GLFWwindow* window = glfwCreateWindow(w, h, "Stick Dash", nullptr, nullptr);
  if (!window) {
    std::cerr << "stickdash: cannot create an OpenGL ES 3.0 window\n";
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  WindowState state;
  glfwSetWindowUserPointer(window, &state);
  glfwSetKeyCallback(window, [](GLFWwindow* win, int key, int, int action, int) {
    auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(win));
    if (action != GLFW_PRESS) return;
    if (key == GLFW_KEY_F11) s->toggleFullscreen = true;
    if (key == GLFW_KEY_ESCAPE) s->escape = true;
    if (key == GLFW_KEY_SPACE) s->pressed = true;
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* win, int button, int action, int) {
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS)
      static_cast<WindowState*>(glfwGetWindowUserPointer(win))->pressed = true;
  });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* win, int focused) {
    if (!focused) static_cast<WindowState*>(glfwGetWindowUserPointer(win))->focusLost = true;
  });
  if (flags.fullscreen) ToggleFullscreen(window, state);

  // Sound through the default device at the stored volumes, or silence and one log line.
  sd::BootOptions boot;
  boot.audio = sd::Audio::Choose(std::getenv("SD_AUDIO"), [](std::string& why) {
    return std::unique_ptr<sd::AudioOutput>(sd::OpenALOutput::OpenDefault(why));
  });
  sd::gl::GlBackend* renderer = nullptr;
  int fw = 0, fh = 0;
  boot.own = [&](std::string& error) {
    renderer = sd::gl::InstallRenderer(flags.samples, sd::PhysicsGroundProbe(), error);
    if (!renderer) return false;
    sd::Log::Info("====> renderer: {}", renderer->Describe());
    sd::PlayerPrefs::SetBackend(
        std::make_unique<sd::SqlitePrefs>(flags.prefs ? *flags.prefs : sd::DefaultPrefsPath()));
    glfwGetFramebufferSize(window, &fw, &fh);
    sd::Screen::SetSize(fw, fh);
    sd::Screen::SetSafeInsets(flags.safeInsets[0], flags.safeInsets[1], flags.safeInsets[2],
                              flags.safeInsets[3]);
    return true;
  };
  boot.locale = SystemLocale();
  boot.advertRun = sd::ads::Options{static_cast<std::uint64_t>(std::time(nullptr))};
  const sd::Booted booted = sd::Boot(std::move(boot));
  if (!booted) {
    std::cerr << "stickdash: " << booted.error << '\n';
    glfwTerminate();
    return booted.failure;
  }

  double last = glfwGetTime();
  while (!glfwWindowShouldClose(window) && !sd::Application::QuitRequested() &&
         !sd::World::Get().quitRequested()) {
    glfwPollEvents();
    // Keys and focus act between frames, as the interface's own callbacks do.
    if (state.toggleFullscreen) ToggleFullscreen(window, state);
    if (state.escape) stickdash::Back();
    if (state.focusLost) stickdash::PauseRace();
    state.toggleFullscreen = state.escape = state.focusLost = false;

    glfwGetFramebufferSize(window, &fw, &fh);
    int ww = 0, wh = 0;
    glfwGetWindowSize(window, &ww, &wh);
    if (fw <= 0 || fh <= 0) {  // minimised
      glfwWaitEvents();
      last = glfwGetTime();
      continue;
    }
    sd::Screen::SetSize(fw, fh);
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    // Window coordinates to drawing pixels (they differ on high-density screens), y up.
    const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1,
                 sy = wh > 0 ? static_cast<double>(fh) / wh : 1;
    bool down = state.pressed || glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS ||
                glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS;
    state.pressed = false;
    down = state.advertPress.Pass(booted.adverts, down, cx, cy, ww, wh);
    sd::Input::SetPointer(down, {static_cast<float>(cx * sx), static_cast<float>(fh - cy * sy)});

    const double now = glfwGetTime();
    sd::World::Get().Step(now - last);
    last = now;
    renderer->SetTarget(0, fw, fh);
    sd::World::Get().Render();
    glfwSwapBuffers(window);
  }
  sd::ResetAll();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit then fails with a message instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  auto flags = stickdash::ParseFlags(argc, argv, error);
  if (!flags) {
    std::cerr << "stickdash: " << error << '\n';
    return 2;
  }
  if (flags->help) {
    std::cout << stickdash::Usage();
    return 0;
  }
  if (flags->version) {
    std::cout << "stickdash " << SD_VERSION << '\n';
    return 0;
  }
  if (!sd::Assets::Locate(flags->assets.value_or(""), error)) {
    std::cerr << "stickdash: " << error << '\n';
    return 2;
  }
  if (flags->screenshot) return stickdash::RunScreenshot(*flags);
  LogToStderr();
  // The game itself never throws; should a library it calls do so, the player gets a message,
  // not an abort with nothing said.
  try {
    return Play(*flags);
  } catch (const std::exception& e) {
    std::cerr << "stickdash: stopped by an unexpected fault: " << e.what() << '\n';
    return 1;
  }
}
