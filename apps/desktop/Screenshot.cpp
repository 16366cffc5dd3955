/*
 * Takes one picture by running a simulator session with two hooks around it. The install hook puts
 * a renderer that draws into an offscreen framebuffer in place before a scene loads; the atEnd
 * hook draws the final world, reads the pixels back and writes the PNG. Both hooks share the
 * context, the renderer pointer and the error text of RunScreenshot by reference, so these must
 * outlive the call to Run.
 */
#include "apps/desktop/Screenshot.h"

#include <iostream>
#include <sstream>

#include "apps/common/play/Session.h"
#include "engine/render/Png.h"
#include "engine/render/Screen.h"
#include "engine/render/egl/Headless.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/GroundProbe.h"

namespace stickdash {

int RunScreenshot(const Flags& f) {
  std::string error;
  auto context = sd::gl::HeadlessContext::Create(f.width, f.height, error);
  if (!context) {
    std::cerr << "stickdash: no offscreen drawing: " << error << '\n';
    return 1;
  }
  sd::gl::GlBackend* gl = nullptr;
  sd::sim::Hooks hooks;
  hooks.program = "stickdash";
  hooks.install = [&] {
    sd::Screen::SetSize(f.width, f.height);
    sd::Screen::SetSafeInsets(f.safeInsets[0], f.safeInsets[1], f.safeInsets[2], f.safeInsets[3]);
    // Pictures are made once: they get the full multisampling whatever the rasterizer.
    gl = sd::gl::InstallRenderer(f.pictureSamples.value_or(4), sd::PhysicsGroundProbe(), error);
    // The hook cannot return a failure, so a null gl and the text in error carry it to atEnd.
    if (gl) gl->SetTarget(context->framebuffer(), f.width, f.height);
  };
  hooks.atEnd = [&]() -> int {
    if (!gl) {
      std::cerr << "stickdash: " << error << '\n';
      return 1;
    }
    sd::World::Get().Render();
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

  sd::sim::Options o;
  o.prefs = f.prefs;
  o.start = f.start;
  o.scene = f.scene;
  o.seed = f.seed;
  o.bot = f.bot;
  o.script = f.script;
  o.ads = f.ads;
  // At the default frame time of 1/60, 2 seconds make about 120 frames.
  o.maxSeconds = f.seconds;
  std::ostringstream events;
  return sd::sim::Run(o, events, std::cerr, hooks);
}

}  // namespace stickdash
