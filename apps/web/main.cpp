// The web game: a WebGL 2 canvas through emscripten's GLFW, frames on the browser's animation
// frames, the first touch as the finger, the browser's sound, local storage for the saved game.
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/AdvertPress.h"
#include "apps/common/BackAction.h"
#include "apps/common/Boot.h"
#include "apps/web/Finger.h"
#include "apps/web/LateOutput.h"
#include "apps/web/PageEvents.h"
#include "engine/ads/AdsSystem.h"
#include "engine/audio/openal/OpenALOutput.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Handheld.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/web/BrowserPrefs.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/GroundProbe.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kVibrateMs = 80;
// A scene's load works in slices of about this many milliseconds a task, so that no task keeps
// the page busy for long (a phone is several times slower than a desktop): an asynchronous load
// builds some objects in each frame and between frames, and a plain load, or the switch to a
// loaded scene, holds the game for a few frames, which then do nothing else.
constexpr double kSceneSliceMs = 5;
constexpr size_t kSceneObjectsPerFrame = 64;
// The browser's frames come about this often (the display's rate; measured as they come), and
// work between them stops this long before the next is due.
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kFrameMarginMs = 1;
// Start-up steps that took less than this together are followed by the next in the same task.
constexpr double kStartShareMs = 2;
// A prefab this large (the menus', a level's interface) is parsed in a frame of its own, before
// the one that builds it; smaller ones are parsed as they are built.
constexpr size_t kReadApartBytes = 24 * 1024;

struct Page {
  GLFWwindow* window = nullptr;
  sd::gl::GlBackend* renderer = nullptr;
  sd::web::Finger finger;
  sd::ads::AdsSystem* ads = nullptr;
  sd::AdvertPress advertPress;
  sd::SceneSystem* scenes = nullptr;
  std::unique_ptr<sd::web::PageEvents> events;
  double lastMs = 0;
  double ratio = 1;  // canvas pixels per CSS pixel
  bool started = false;
  // Start-up runs over the first frames, a step a task, so no task keeps the page busy for long.
  int startStep = 0;
  bool startWaits = false;              // the step in progress waits for the next frame
  std::vector<std::string> extensions;  // the WebGL extensions to turn on, in start-up
  size_t extensionsOn = 0;
  bool failed = false;
  bool workPosted = false;  // a task of work between frames is waiting to run
  double frameBegan = 0;    // when the last frame began
  double framePeriod = kFrameMs;
  sd::web::LateOutput* sound = nullptr;
  // Set by the page's callbacks, acted on at the start of the next frame.
  bool hidden = false, back = false;
  int width = 0, height = 0;
  bool resized = true;  // the page's size may have changed since the canvas was fitted
  int sinceFitted = 0;  // frames
};
Page page;

// Canvas pixels from CSS pixels relative to the canvas.
sd::Vector2 CanvasPoint(double x, double y) {
  return {static_cast<float>(x * page.ratio), static_cast<float>(y * page.ratio)};
}

std::vector<sd::web::Finger::Touch> Changed(const EmscriptenTouchEvent* e) {
  std::vector<sd::web::Finger::Touch> out;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged)
      out.push_back(
          {t.identifier, CanvasPoint(static_cast<double>(t.targetX), static_cast<double>(t.targetY))});
  }
  return out;
}

// The sound device opens with the first touch, click or key: browsers let a page's audio play
// only after one, and opening it inside the event lets it start at once.
void OpenSound() {
  if (page.sound) page.sound->Open();
}

// Returning true keeps the browser from scrolling, zooming or making mouse events of a touch.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) OpenSound();
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART: page.finger.TouchStart(Changed(e)); break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: page.finger.TouchMove(Changed(e)); break;
    default: page.finger.TouchEnd(Changed(e)); break;
  }
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  // The canvas sits at the top left of the page, so page coordinates are canvas coordinates.
  const sd::Vector2 p = CanvasPoint(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      OpenSound();
      page.finger.MouseDown(p);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP: page.finger.MouseUp(p); break;
    default: page.finger.MouseMove(p); break;
  }
  return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const std::string code = e->code;
  if (code == "Escape") {
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) page.back = true;
    return EM_TRUE;
  }
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) OpenSound();
  if (code != "Space") return EM_FALSE;
  page.finger.Key(type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

// A page that goes to the background (another tab, the phone's home screen) or loses the focus
// pauses the race, as an app would.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) page.hidden = true;
  return EM_FALSE;
}
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  page.hidden = true;
  return EM_FALSE;
}

// The page's safe-area insets (CSS env(safe-area-inset-*), non-zero on a phone with a notch when
// the page covers the whole screen) in device pixels: left, top, right, bottom.
// clang-format off
EM_JS(void, sd_page_safe_insets, (int* out, double ratio), {
  var probe = document.getElementById('sd-safe-area');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'sd-safe-area';
    probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
      'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  var cs = getComputedStyle(probe);
  var px = function(v) { var n = parseFloat(v); return isFinite(n) ? Math.round(n * ratio) : 0; };
  HEAP32[(out >> 2) + 0] = px(cs.paddingLeft);
  HEAP32[(out >> 2) + 1] = px(cs.paddingTop);
  HEAP32[(out >> 2) + 2] = px(cs.paddingRight);
  HEAP32[(out >> 2) + 3] = px(cs.paddingBottom);
});
// clang-format on

// The canvas fills the page; its drawing buffer follows its size in device pixels. Asking for
// the size makes the browser lay the page out, so it is asked only after a resize.
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  page.resized = true;
  return EM_FALSE;
}

void FitCanvas() {
  // Half a second at the most between looks, for a browser that resizes without telling.
  if (++page.sinceFitted >= 30) page.resized = true;
  if (!page.resized) return;
  page.sinceFitted = 0;
  page.resized = false;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  page.ratio = emscripten_get_device_pixel_ratio();
  if (page.ratio <= 0) page.ratio = 1;
  const int w = std::max(1, static_cast<int>(std::lround(cssW * page.ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * page.ratio)));
  if (w == page.width && h == page.height) return;
  page.width = w;
  page.height = h;
  emscripten_set_canvas_element_size(kCanvas, w, h);
  sd::Screen::SetSize(w, h);
  // A turn of the phone changes the size and which edges the notch and the bars cover.
  int insets[4] = {0, 0, 0, 0};
  sd_page_safe_insets(insets, page.ratio);
  sd::Screen::SetSafeInsets(insets[0], insets[1], insets[2], insets[3]);
}

// Tells the page something it shows: "started" with the first frame on screen, "failed" with a
// message, "interactive" once a level's first frame is on screen.
// clang-format off
EM_JS(void, sd_page_notify, (const char* what, const char* detail), {
  if (typeof Module.onGameEvent === 'function') Module.onGameEvent(UTF8ToString(what), UTF8ToString(detail));
});
// clang-format on

int Fail(const std::string& message);
bool StartUp();

// Start-up steps: one, and the next too while they have taken little together, so the cheap steps
// share a task and each costly one has its own. True once the game runs.
bool StartSteps() {
  const double begun = emscripten_get_now();
  bool running = false;
  page.startWaits = false;
  do {
    running = StartUp();
  } while (!running && !page.failed && !page.startWaits && emscripten_get_now() - begun < kStartShareMs);
  return running;
}

// Work that draws nothing (the start-up steps, a load the game waits for, the build of a scene
// loading in the background) goes on between the browser's frames too, in tasks of a slice or a
// step each, posted one after the other: the idle part of each frame is used, no task is long,
// and input and the next frame get their turn between any two.
// clang-format off
EM_JS(void, sd_page_post_work, (), {
  if (!Module.sdWork) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { _sd_page_work(); };
    Module.sdWork = channel.port2;
  }
  Module.sdWork.postMessage(0);
});
// clang-format on

bool WorkWaits() {
  if (page.failed) return false;
  if (page.startStep >= 0 && !page.startWaits) return true;
  return page.scenes && (page.scenes->busy() || page.scenes->building());
}

void PostWork() {
  if (page.workPosted || !WorkWaits()) return;
  page.workPosted = true;
  sd_page_post_work();
}

void Frame() {
  const double began = emscripten_get_now();
  if (page.frameBegan > 0) {
    const double since = began - page.frameBegan;
    page.framePeriod += (std::clamp(since, 1000.0 / 144, 1000.0 / 30) - page.framePeriod) / 4;
  }
  page.frameBegan = began;
  if (page.startStep >= 0 && !StartSteps()) {
    PostWork();
    return;
  }
  // A load the game waits for: this frame does the next share of it and draws nothing new.
  if (page.scenes && page.scenes->busy()) {
    page.scenes->Continue();
    PostWork();
    return;
  }
  page.events->BeforeFrame();
  if (page.back) stickdash::Back();
  if (page.hidden) stickdash::PauseRace();
  page.back = page.hidden = false;
  FitCanvas();
  const sd::web::Finger::State f = page.finger.Sample();
  const bool down =
      page.advertPress.Pass(page.ads, f.down, f.position.x, f.position.y, page.width, page.height);
  sd::Input::SetPointer(down, {f.position.x, static_cast<float>(page.height) - f.position.y});

  const double now = emscripten_get_now();
  sd::World::Get().Step((now - page.lastMs) / 1000.0);
  page.lastMs = now;

  page.renderer->SetTarget(0, page.width, page.height);
  sd::World::Get().Render();
  page.events->AfterFrame();
  // The loading page gives way once the start scene is on screen.
  if (!page.started && sd::SceneManager::activeBuildIndex() >= 0) {
    page.started = true;
    sd_page_notify("started", "");
  }
  PostWork();
}

// The page's "log" query (index.html?log=info) as the name's place in "debug", "info",
// "warning", "error"; -1 without one, 4 for another word.
// clang-format off
EM_JS(int, sd_page_log_setting, (), {
  var v = "";
  try { v = (new URLSearchParams(location.search).get('log') || "").toLowerCase(); } catch (e) {}
  if (!v) return -1;
  var i = ['debug', 'info', 'warning', 'error'].indexOf(v);
  return i < 0 ? 4 : i;
});
// clang-format on

// The browser's preferred language ("es-ES"), written into `out`.
// clang-format off
EM_JS(void, sd_page_language, (char* out, int size), {
  var v = "";
  try { v = String(navigator.language || ""); } catch (e) {}
  stringToUTF8(v, out, size);
});
// clang-format on

// The browser's console: warnings and errors, the game's trace too with ?log=info.
void LogToConsole() {
  const int setting = sd_page_log_setting();
  const char* names[] = {"debug", "info", "warning", "error", "?"};
  std::string complaint;
  const sd::LogLevel min = sd::ConsoleLogLevel(setting < 0 ? nullptr : names[setting], &complaint);
  sd::Log::AddSink(
      [](sd::LogLevel level, std::string_view text) {
        std::fprintf(stderr, "[%s] %.*s\n", sd::LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
      },
      min);
  if (!complaint.empty()) sd::Log::Warning("{}", complaint);
}

// 1 when the browser draws WebGL in software (SwiftShader, llvmpipe): the renderer then does
// without multisampling, as it does on the desktop. Browsers hide the name unless asked for it.
// clang-format off
EM_JS(int, sd_page_software_gl, (), {
  try {
    var gl = Module.ctx;
    var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
    return /SwiftShader|llvmpipe|softpipe|Software/i.test(name) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// Every extension the browser's WebGL has, but those for debugging and for losing the context, as
// emscripten turns them on while creating the context unless told not to (some change how fast it
// draws); tens of milliseconds in all.
// clang-format off
EM_JS(void, sd_page_gl_extensions, (char* out, int size), {
  var gl = Module.ctx;
  var names = (gl && gl.getSupportedExtensions()) || [];
  names = names.filter(function(n) { return n.indexOf('lose_context') < 0 && n.indexOf('debug') < 0; });
  stringToUTF8(names.join(' '), out, size);
});
// clang-format on

// Lists them in one call, then turns on one a call: start-up steps, which share a task while they
// are cheap (some take several milliseconds). False once all are on.
bool EnableGlExtension() {
  std::vector<std::string>& names = page.extensions;
  size_t& next = page.extensionsOn;
  if (next == 0 && names.empty()) {
    std::vector<char> all(8192, '\0');
    sd_page_gl_extensions(all.data(), static_cast<int>(all.size()));
    const std::string list = all.data();
    for (size_t at = 0; at < list.size();) {
      const size_t end = std::min(list.find(' ', at), list.size());
      if (end > at) names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return !names.empty();
  }
  if (next < names.size())
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), names[next++].c_str());
  return next < names.size();
}

int Fail(const std::string& message) {
  page.failed = true;
  std::fprintf(stderr, "stickdash: %s\n", message.c_str());
  sd_page_notify("failed", message.c_str());
  emscripten_cancel_main_loop();
  return 1;
}

// One step of start-up; true once the game runs. A task runs one or, when they are cheap, a few. Each step
// is a few milliseconds to a few tens on a phone: the drawing surface, the systems, the WebGL extensions (one
// a step), the font, the renderer's shaders handed to the driver, the settings and the texts' language, the
// advert service, the interface's sprites, the start scene's load (built between frames from here on), then
// the shaders' checks, by now compiled.
bool StartUp() {
  std::string error;
  switch (page.startStep++) {
    case 0:
      if (!glfwInit()) {
        Fail("the browser gives no drawing surface");
        return false;
      }
      glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
      glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
      glfwWindowHint(GLFW_DEPTH_BITS, 24);
      glfwWindowHint(GLFW_ALPHA_BITS, 0);
      FitCanvas();
      page.window = glfwCreateWindow(page.width, page.height, "Stick Dash", nullptr, nullptr);
      if (!page.window) {
        Fail("this browser has no WebGL 2, which the game needs");
        return false;
      }
      glfwMakeContextCurrent(page.window);
      return false;
    case 1: {
      auto sound = std::make_unique<sd::web::LateOutput>([](std::string& why) {
        return std::unique_ptr<sd::AudioOutput>(sd::OpenALOutput::OpenDefault(why));
      });
      page.sound = sound.get();
      sd::boot::InstallSystems(std::move(sound));
      // Scenes load in smaller shares a frame than on the desktop: a phone's frame stays short.
      page.scenes = sd::World::Get().Find<sd::SceneSystem>();
      if (page.scenes) {
        page.scenes->objectsPerFrame = kSceneObjectsPerFrame;
        page.scenes->readPrefabsApartOver = kReadApartBytes;
        page.scenes->sliceMilliseconds = kSceneSliceMs;
      }
      sd::PlayerPrefs::SetBackend(sd::OpenBrowserPrefs());
      sd::Handheld::SetVibrateHook([] { emscripten_vibrate(kVibrateMs); });
      page.events = std::make_unique<sd::web::PageEvents>();
      page.events->SetInteractiveHook([](int index) {
        if (index >= 1) sd_page_notify("interactive", std::to_string(index).c_str());
      });
      return false;
    }
    case 2:
      if (EnableGlExtension()) page.startStep = 2;
      return false;
    case 3: sd::Font::Get(); return false;
    case 4:
      // Handed to the browser's GPU process, the shaders compile there during the next steps.
      page.renderer = sd::gl::StartRenderer(sd_page_software_gl() ? 1 : sd::gl::GlRenderer::kAutoSamples,
                                            sd::PhysicsGroundProbe(), error);
      if (!page.renderer) Fail(error);
      return false;
    case 5: {
      // The browser's language when there is a table for it; the player's choice wins later.
      char language[64] = {0};
      sd_page_language(language, sizeof language);
      if (!sd::boot::ReadSettings(std::string(language), error)) {
        Fail(error);
        return false;
      }
      return false;
    }
    case 6:
      // The browser gives the page no threads: the advert stand-in raises its events between
      // frames, and the advert service still hands them to the next frame through the main-thread
      // queue.
      page.ads = sd::boot::InstallAdverts(
          {}, sd::ads::Options{static_cast<std::uint64_t>(emscripten_get_now()), false, false}, error);
      if (!page.ads) Fail(error);
      return false;
    case 7:
      // The interface's sprites, drawn now rather than in the start scene's first frame.
      (void)sd::SpriteAtlas::Get().texture()->pixels();
      return false;
    case 8:
      // The start scene, built between frames while the shaders compile, switched to in the
      // game's first frames.
      if (!sd::boot::LoadFirstScene(0, true, error)) Fail(error);
      return false;
    case 9: {
      // The shaders compile in the browser's GPU process meanwhile. While the start scene is
      // built between frames, those the browser calls compiled are checked in frames; then the
      // rest a program a step, each check waiting for its program if need be (asked, the browser
      // may say a program is compiling for several frames after it is done).
      bool done = false;
      const bool wait = !page.scenes || !page.scenes->building();
      if (!page.renderer->CheckNext(error, done, wait)) {
        Fail(error);
        return false;
      }
      if (!done) {
        page.startStep = 9;
        page.startWaits = !wait;
        return false;
      }
      if (!page.renderer->Finish(error)) {
        Fail(error);
        return false;
      }
      sd::Log::Info("====> renderer: {}", page.renderer->Describe());
      page.startStep = -1;
      page.lastMs = emscripten_get_now();
      return true;
    }
    default: return false;
  }
}

}  // namespace

// What the page, its tests and the browser's console may ask the game. The answers are JSON.
extern "C" {

// The next piece of work between frames (see sd_page_post_work).
EMSCRIPTEN_KEEPALIVE void sd_page_work() {
  page.workPosted = false;
  if (!WorkWaits()) return;
  if (page.startStep >= 0 && !page.startWaits)
    StartSteps();
  else if (page.scenes->busy())
    page.scenes->Continue();
  else if (sd::SceneManager::activeBuildIndex() < 0)
    page.scenes->BuildAhead(kSceneSliceMs);
  else {
    // A scene on screen keeps its frames on time: the build stops short of the next one.
    const double left = page.frameBegan + page.framePeriod - kFrameMarginMs - emscripten_get_now();
    if (left < 1) return;  // the next frame carries on
    page.scenes->BuildAhead(left);
  }
  PostWork();
}

// The screen rectangle of the active object called `name` (a user-interface object), in CSS
// pixels from the canvas's top left: {"x", "y", "width", "height"}, or null.
EMSCRIPTEN_KEEPALIVE const char* sd_page_locate(const char* name) {
  static std::string answer;
  nlohmann::json out = nullptr;
  sd::GameObject* go = sd::World::Get().Find(name ? name : "");
  if (auto* rt = go ? go->GetComponent<sd::RectTransform>() : nullptr) {
    const sd::Rect r = rt->worldRect();
    out = {{"x", r.x / page.ratio},
           {"y", (page.height - r.y - r.height) / page.ratio},
           {"width", r.width / page.ratio},
           {"height", r.height / page.ratio}};
  }
  answer = out.dump();
  return answer.c_str();
}

// Every key of the preference store with its type and value.
EMSCRIPTEN_KEEPALIVE const char* sd_page_prefs() {
  static std::string answer;
  answer = sd::DumpPrefs(sd::PlayerPrefs::Backend()).dump();
  return answer.c_str();
}

// Writes through the game's store, as the simulator's script lines do: {"key": value}, a whole
// number as an int, another number as a float, a text as a string. Returns "" or what was wrong
// (nothing is written then).
EMSCRIPTEN_KEEPALIVE const char* sd_page_set_prefs(const char* json) {
  static std::string answer;
  answer.clear();
  auto values = nlohmann::json::parse(json ? json : "", nullptr, false);
  if (!values.is_object()) return answer = "expected an object of key: value", answer.c_str();
  for (auto it = values.begin(); it != values.end(); ++it) {
    const auto& v = it.value();
    const bool isInt =
        v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
    if (!isInt && !v.is_number_float() && !v.is_string())
      return answer = "\"" + it.key() + "\" must be a 32-bit whole number, a number or a text",
             answer.c_str();
  }
  sd::PrefsTransaction together;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const auto& v = it.value();
    if (v.is_number_integer())
      sd::PlayerPrefs::SetInt(it.key(), v.get<std::int32_t>());
    else if (v.is_number())
      sd::PlayerPrefs::SetFloat(it.key(), v.get<float>());
    else
      sd::PlayerPrefs::SetString(it.key(), v.get<std::string>());
  }
  return answer.c_str();
}

}  // extern "C"

int main() {
  LogToConsole();
  sd::Assets::SetRoot("/assets");

  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
  // Releases and moves outside the canvas still end or move a press that began on it.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnResize);

  page.lastMs = emscripten_get_now();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
