#include "apps/desktop/Screenshot.h"

#include <iostream>
#include <sstream>

#include "apps/sim/Simulator.h"
#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/Headless.h"
#include "engine/render/gl/SceneRenderer.h"

namespace stickdash {

int RunScreenshot(const Flags& f) {
  std::string error;
  auto context = sd::gl::HeadlessContext::Create(f.width, f.height, error);
  if (!context) {
    std::cerr << "stickdash: no offscreen drawing: " << error << '\n';
    return 1;
  }
  sd::gl::SceneRenderer renderer;
  renderer.samples = f.samples;
  if (!renderer.Init(error)) {
    std::cerr << "stickdash: " << error << '\n';
    return 1;
  }
  sd::Screen::SetSize(f.width, f.height);

  sd::sim::Options o;
  o.prefs = f.prefs;
  o.start = f.start;
  o.scene = f.scene;
  o.seed = f.seed;
  o.bot = f.bot;
  o.script = f.script;
  o.maxSeconds = f.seconds;
  sd::sim::Hooks hooks;
  hooks.atEnd = [&]() -> int {
    renderer.Render(context->framebuffer(), f.width, f.height);
    sd::Picture p;
    p.width = f.width;
    p.height = f.height;
    p.rgba = context->ReadPixels();
    std::string why;
    if (!sd::WritePng(*f.screenshot, p, why)) {
      std::cerr << "stickdash: " << why << '\n';
      return 1;
    }
    return 0;
  };
  std::ostringstream events;
  const int code = sd::sim::Run(o, events, std::cerr, hooks);
  sd::Screen::Reset();
  return code;
}

}  // namespace stickdash
