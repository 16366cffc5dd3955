/*
 * Opens an OpenGL ES 3.0 context without a window and gives it a colour-only framebuffer to draw
 * into. Create goes through display, configuration, context and framebuffer in that order, since
 * each needs the one before, and returns null with `error` set at the first failure. Drawing,
 * Finish, ReadPixels and the destructor work on the current context, so this one must be current
 * on the calling thread.
 */
#include "engine/render/egl/Headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>

namespace sd::gl {

std::unique_ptr<HeadlessContext> HeadlessContext::Create(int width, int height, std::string& error) {
  // The function belongs to an EGL extension, so its address is looked up at run time and checked
  // before use.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "EGL has no eglGetPlatformDisplayEXT (no surfaceless platform)";
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    error = "cannot open Mesa's surfaceless EGL display";
    return nullptr;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  // Name and value pairs, ended by EGL_NONE. The sizes are minimums: at least 8 bits for each
  // colour channel and for alpha.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The call can succeed and still match nothing, so the count is checked too.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    eglTerminate(display);
    error = "EGL offers no OpenGL ES 3 configuration";
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  // Both surfaces are absent; drawing goes to the framebuffer object made below.
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglTerminate(display);
    error = "cannot make an OpenGL ES 3.0 context current without a surface";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot be used. From here on the object owns the
  // display and context, and the early return below cleans up through its destructor.
  std::unique_ptr<HeadlessContext> h(new HeadlessContext);
  h->display_ = display;
  h->context_ = context;
  h->width_ = width;
  h->height_ = height;
  glGenFramebuffers(1, &h->fbo_);
  glGenRenderbuffers(1, &h->color_);
  glBindRenderbuffer(GL_RENDERBUFFER, h->color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, h->fbo_);
  // No depth buffer is attached; a renderer that needs one brings its own, as GlRenderer does.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, h->color_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error =
        "the offscreen " + std::to_string(width) + "x" + std::to_string(height) + " picture is not complete";
    return nullptr;
  }
  return h;
}

HeadlessContext::~HeadlessContext() {
  if (!display_) return;
  // The GL names go while the context is still current. It is then released before being
  // destroyed, because EGL puts off destroying a context that is current.
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

void HeadlessContext::Finish() const { glFinish(); }

// glReadPixels into client memory waits for the drawing it depends on, so no Finish is needed
// first. The read framebuffer binding is left on `fbo_`.
std::vector<std::uint8_t> HeadlessContext::ReadPixels() const {
  std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL gives the bottom row first.
  const size_t stride = static_cast<size_t>(width_) * 4;
  std::vector<std::uint8_t> line(stride);
  // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 and rows 1 and 3
  // change places, and row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = rows.data() + static_cast<size_t>(y) * stride;
    std::uint8_t* b = rows.data() + static_cast<size_t>(height_ - 1 - y) * stride;
    std::memcpy(line.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, line.data(), stride);
  }
  // Opaque, whatever the interface blending left in alpha.
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

}  // namespace sd::gl
