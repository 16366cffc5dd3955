/*
 * Draws finished frames with OpenGL ES 3.0. Start hands the shaders to the driver and fills the
 * fixed buffers, CheckNext and Finish collect the compile results, and Draw then renders the views
 * into a multisampled framebuffer, resolves that into the caller's target and puts the interface
 * on top. Meshes and textures are uploaded when first drawn and found again by address, with a
 * weak pointer telling whether the address still means the same object. Instances of a view travel
 * through one staging vector into one shared buffer. The current program and the attributes
 * enabled per vertex array are remembered here, so the context must stay the same, and current,
 * from Start to destruction.
 */
#include "engine/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/gl/Shaders.h"
#include "engine/ui/Font.h"
#include "engine/ui/SpriteAtlas.h"

namespace sd::gl {

namespace {

// Returns the shader without asking whether it compiled, since asking would wait for the compiler;
// Program::Check does that later.
GLuint Compile(GLenum type, const char* src, const char* defines) {
  GLuint s = glCreateShader(type);
  // The lighting functions go to the shaders that call them.
  const bool lit = std::strstr(src, "Fog(") || std::strstr(src, "FogAmount(") || std::strstr(src, "Light(");
  // GL joins the four strings into one source in this order, so the defines are in force for the
  // lighting functions and for the shader itself. An empty string fills the lighting slot when it
  // is not needed, which keeps the count at four.
  const char* parts[4] = {shaders::kHeader, defines, lit ? shaders::kLighting : "", src};
  // Null lengths mean that the strings end at their terminating zero.
  glShaderSource(s, 4, parts, nullptr);
  glCompileShader(s);
  return s;
}

// A program is built in two steps: Build hands the shaders to GL, Check asks how that went. Asking
// waits for the compiler (in a browser, a round trip to its GPU process); asked a frame later, the
// driver has compiled every program meanwhile, in parallel where it can.
struct Program {
  // The two shaders are non-zero just between Build and a Check; the destructor relies on that to
  // delete what is left.
  GLuint id = 0, vertex = 0, fragment = 0;
  // -1 matches no view: the serial starts at 0 and is raised before a view draws.
  long long commonFor = -1;  // the view whose common uniforms this program holds
  const char* name = "";
  // Locations by name, asked from GL once. A name the program lacks is kept as -1, which glUniform
  // calls ignore.
  std::unordered_map<std::string, GLint> uniforms;
  // Makes no status query at all, so several programs can be handed over in a row before the first
  // wait. `label` is kept as a pointer and must outlive the program; the callers pass literals.
  void Build(const char* vs, const char* fs, const char* label, const char* defines = "") {
    name = label;
    vertex = Compile(GL_VERTEX_SHADER, vs, defines);
    fragment = Compile(GL_FRAGMENT_SHADER, fs, defines);
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
  }
  // Asks for the link status first: a shader that failed to compile also fails the link, so the
  // good case costs one query. On failure the log of the first broken shader is reported, vertex
  // before fragment, and the link log when both compiled.
  bool Check(std::string& error) {
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      for (auto [shader, kind] : {std::pair{vertex, "vertex"}, {fragment, "fragment"}}) {
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
          glGetShaderInfoLog(shader, sizeof log, nullptr, log);
          error = std::string(name) + ": " + kind + " shader: " + log;
          break;
        }
      }
      if (error.empty()) {
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        error = std::string(name) + ": link: " + log;
      }
    }
    // A linked program no longer needs its shaders. GL frees a deleted shader once it is detached,
    // hence the order, and the zeros keep the destructor from deleting them again.
    glDetachShader(id, vertex);
    glDetachShader(id, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    vertex = fragment = 0;
    return ok != 0;
  }
  // The first call for a name asks GL, later ones are answered from the map. The program must be
  // linked by then.
  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(id, name);
  }
  // The Set overloads write to the program in use, so call Use or Common for this program first.
  // glm stores matrices by column as GL expects, so nothing is transposed.
  void Set(const char* n, const glm::mat4& m) { glUniformMatrix4fv(U(n), 1, GL_FALSE, &m[0][0]); }
  void Set(const char* n, const Vector3& v) { glUniform3f(U(n), v.x, v.y, v.z); }
  // Alpha is dropped: the shaders receive colours as three floats.
  void Set(const char* n, const Color& c) { glUniform3f(U(n), c.r, c.g, c.b); }
  void Set(const char* n, float f) { glUniform1f(U(n), f); }
  // Also sets samplers, whose value is a texture unit and must be given as an integer.
  void Set(const char* n, int i) { glUniform1i(U(n), i); }
};

// The GPU copy of a mesh. The weak pointer does not keep the mesh alive; it shows whether the
// address used as the key still belongs to the same mesh.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// The GPU copy of a texture, tied to its source in the same way as GpuMesh.
struct GpuTexture {
  std::weak_ptr<const Texture> source;
  GLuint id = 0;
};

// Per-instance attributes start here in every program.
constexpr GLuint kInstanceBase = 3;

// `enabled` is how many the bound vertex array has enabled already (as instanced): only their
// offsets change from draw to draw.
void InstanceAttribs(GLuint first, int vec4s, GLsizei stride, size_t offset, int& enabled) {
  // A mesh instance has nine vec4s, so with `first` at 3 they take locations 3 to 11 and start at
  // offset, offset + 16 and so on up to offset + 128.
  for (int i = 0; i < vec4s; ++i) {
    const GLuint loc = first + static_cast<GLuint>(i);
    // The vertex array remembers both settings, so they are made once per location. Divisor 1
    // moves the attribute on per instance instead of per vertex.
    if (i >= enabled) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    // The pointer refers to the buffer bound to GL_ARRAY_BUFFER at this moment, so callers bind
    // the instance buffer just before.
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + static_cast<size_t>(i) * 16));
  }
  // Takes the larger count because attributes are not disabled again when a later draw needs
  // fewer.
  enabled = std::max(enabled, vec4s);
}

}  // namespace

// The GL objects behind GlRenderer and the copies of GL state that save repeated calls. A zero
// name means not created yet.
struct GlRenderer::Impl {
  // The count asked for until Init has run, then the one in use, between 1 and what the device
  // allows.
  int samples = 0;
  Program lit, litTextured, water, figure, sky, shadow, particle, line, uiProgram;
  // Both maps use the raw address as key. A new object can get the address of one that is gone, so
  // a hit counts only after the entry's weak pointer is compared.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  // `white` is a single white texel bound wherever a batch has no usable texture.
  GLuint white = 0, font = 0;
  // Refilled for each view with all its instances; the draws differ in the offset they read from.
  GLuint instanceVbo = 0;
  GLuint quadVao = 0, quadVbo = 0, lineVao = 0, lineVbo = 0;
  // The capsule every limb is drawn from, and a coarse one for small parts.
  struct Capsule {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  } limb, detail;
  // Has no attributes: the sky is drawn without vertex data, but from a vertex array of its own.
  GLuint skyVao = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  // The multisampled buffer the views are drawn into, rebuilt by EnsureTarget when the frame size
  // changes.
  GLuint fbo = 0, color = 0, depth = 0;
  int fboWidth = 0, fboHeight = 0;
  // Starts out hopeful; one failed blit clears it for good, for later targets too.
  bool blitDirect = true;
  // Single-sampled stop on the way to the target, made by Draw once blitDirect is false.
  GLuint resolveFbo = 0, resolveColor = 0;
  // Cleared per view but not freed, so its capacity carries over to later views.
  std::vector<std::uint8_t> staging;
  FrameStats stats;
  // Calls of Draw, which pace Sweep and the error checks.
  long long frames = 0;
  // The target whose format the direct blit was checked against (glGetError waits for the GPU:
  // asked once per target, not every frame).
  unsigned blitChecked = ~0u;
  bool blitCheckedValid = false;
  bool parallelCompile = false;  // KHR_parallel_shader_compile
  size_t checked = 0;            // programs whose compilation was checked
  GLenum lastError = GL_NO_ERROR;
  // Reports a GL error raised since the last look, once per kind of error.
  void CheckErrors();

  ~Impl();
  bool Init(std::string& error);
  // CheckNext goes through the programs in this order and `checked` is an index into it; the
  // destructor deletes the same list. A new program has to be added here to be checked and freed.
  std::array<Program*, 9> Programs() {
    return {&lit, &litTextured, &water, &figure, &sky, &shadow, &particle, &line, &uiProgram};
  }
  // Lets go of the buffers and textures of meshes and textures that are gone.
  void Sweep();
  // The reference holds until the entry is erased by Sweep or replaced; growth of the map does not
  // move it.
  const GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& m);
  GLuint TextureFor(const std::shared_ptr<const Texture>& t);
  void EnsureTarget(int w, int h);
  void DrawView(const ViewList& v, const Environment& env, bool first);
  void DrawUi(const UiDrawList& ui, int w, int h);
  // Makes `p` current and, the first time in a view, sets the uniforms every lit program shares;
  // true that first time.
  bool Common(Program& p, const ViewList& v, const Environment& env);
  // Skips the GL call when the program is already current. This works as long as nothing else in
  // the context calls glUseProgram between draws.
  void Use(GLuint program) {
    if (program != currentProgram) glUseProgram(program);
    currentProgram = program;
  }
  // Needs `vao` and the instance buffer bound. A vertex array not seen before starts with a count
  // of 0, so its attributes get enabled on this first use.
  void Instanced(GLuint vao, int vec4s, GLsizei stride, size_t offset) {
    InstanceAttribs(kInstanceBase, vec4s, stride, offset, instancedAttribs[vao]);
  }
  GLuint currentProgram = 0;
  // Goes on counting across frames, so a program's commonFor from an earlier view cannot match a
  // later one.
  long long viewSerial = 0;
  // An entry must go when its vertex array is deleted: GL may hand out the same name again, and an
  // old count would leave the new array's attributes disabled.
  std::unordered_map<GLuint, int> instancedAttribs;  // per vertex array
  template <class T>
  size_t Stage(const std::vector<T>& items) {
    // Returns the byte offset where the items start. With 96 bytes staged, two items of 48 bytes
    // give 96 and leave 192 staged; an empty list would give 96 and leave 96. Items are copied as
    // raw bytes, so T must be plain data laid out as the shader reads it.
    const size_t offset = staging.size();
    staging.resize(offset + items.size() * sizeof(T));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!items.empty()) std::memcpy(staging.data() + offset, items.data(), items.size() * sizeof(T));
    return offset;
  }
};

// Needs the context current. GL ignores the name 0 in its delete calls, so buffers and textures
// that were not created need no test.
GlRenderer::Impl::~Impl() {
  for (Program* p : Programs()) {
    if (p->vertex) glDeleteShader(p->vertex);
    if (p->fragment) glDeleteShader(p->fragment);
    if (p->id) glDeleteProgram(p->id);
  }
  for (auto& [k, g] : meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [k, g] : textures) glDeleteTextures(1, &g.id);
  const GLuint textureIds[] = {white, font};
  glDeleteTextures(2, textureIds);
  const GLuint buffers[] = {instanceVbo, quadVbo,    lineVbo, limb.vbo, limb.ibo,
                            detail.vbo,  detail.ibo, uiVbo,   uiIbo};
  glDeleteBuffers(9, buffers);
  const GLuint arrays[] = {quadVao, lineVao, limb.vao, detail.vao, skyVao, uiVao};
  glDeleteVertexArrays(6, arrays);
  const GLuint framebuffers[] = {fbo, resolveFbo};
  glDeleteFramebuffers(2, framebuffers);
  const GLuint renderbuffers[] = {color, depth, resolveColor};
  glDeleteRenderbuffers(3, renderbuffers);
}

// Runs from Draw every 600 frames, so the GPU copy of a dropped mesh or texture can outlive it by
// up to that long.
void GlRenderer::Impl::Sweep() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    // Forget the attribute count before the name is free to be reused by another vertex array.
    instancedAttribs.erase(it->second.vao);
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    // erase returns the next entry, which is why the loop header does not advance.
    it = meshes.erase(it);
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.id);
    it = textures.erase(it);
  }
}

// Makes no GL call; a context is needed from Start on.
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string& error) { return Start(error) && Finish(error); }

// Takes over the public sample count; changing it afterwards has no effect until another Start.
// Compile errors do not show here but in CheckNext or Finish.
bool GlRenderer::Start(std::string& error) {
  impl_->samples = samples;
  return impl_->Init(error);
}

// False means a program failed and `error` says why; true with `done` false means ask again later.
// When the driver can tell what is ready, one call takes as many finished programs as it finds.
// Otherwise it takes one per call, so nine programs need nine calls and the ninth sets `done`.
bool GlRenderer::CheckNext(std::string& error, bool& done, bool wait) {
  Impl& d = *impl_;
  const auto programs = d.Programs();
  for (;;) {
    done = d.checked >= programs.size();
    if (done) return true;
    Program& p = *programs[d.checked];
    // KHR_parallel_shader_compile: the driver says when a program is ready without waiting for it.
    constexpr GLenum kCompletionStatus = 0x91B1;
    const bool asks = d.parallelCompile && !wait;
    if (asks) {
      // Starts as true so that a query that writes nothing leads to the ordinary check, which
      // waits, instead of an endless "not ready".
      GLint ready = GL_TRUE;
      glGetProgramiv(p.id, kCompletionStatus, &ready);
      // The next program is still compiling. `checked` stays, so the next call resumes here.
      if (!ready) return true;
    }
    if (!p.Check(error)) return false;
    ++d.checked;
    if (!asks) {  // the check may have waited for the compiler: one is enough
      done = d.checked >= programs.size();
      return true;
    }
  }
}

// Continues where earlier CheckNext calls stopped. If everything was checked already, the loop
// runs once and only the error query is left.
bool GlRenderer::Finish(std::string& error) {
  for (bool done = false; !done;) {
    impl_->parallelCompile = false;  // from here on each check waits for its program
    if (!CheckNext(error, done)) return false;
  }
  // Picks up an error raised by the set-up calls in Init, which do not check themselves. The
  // message has the code in decimal: GL_INVALID_OPERATION, 0x502, reads 1282.
  const GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  return true;
}

const FrameStats& GlRenderer::stats() const { return impl_->stats; }

// glGetString gives null without a current context, shown as "?". After Start the sample count is
// the one really in use.
std::string GlRenderer::Describe() const {
  auto s = [](GLenum e) {
    const auto* p = reinterpret_cast<const char*>(glGetString(e));
    return std::string(p ? p : "?");
  };
  return s(GL_RENDERER) + ", " + s(GL_VERSION) + ", " + std::to_string(impl_->samples) + "x multisampling";
}

// The programs are handed over first, so a driver that compiles in the background can do so while
// the buffers are filled. Returns true in any case: errors surface in CheckNext and Finish.
bool GlRenderer::Impl::Init(std::string& error) {
  using namespace shaders;
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  parallelCompile = extensions && std::strstr(extensions, "GL_KHR_parallel_shader_compile");
  lit.Build(kLitVertex, kLitFragment, "lit");
  // The same sources as `lit`, told apart by the define. Its newline matters, as the next string
  // is joined straight on.
  litTextured.Build(kLitVertex, kLitFragment, "lit (textured)", "#define TEXTURED\n");
  water.Build(kLitVertex, kWaterFragment, "water");
  figure.Build(kFigureVertex, kFigureFragment, "figure");
  sky.Build(kSkyVertex, kSkyFragment, "sky");
  shadow.Build(kShadowVertex, kShadowFragment, "shadow");
  particle.Build(kParticleVertex, kParticleFragment, "particle");
  line.Build(kLineVertex, kLineFragment, "line");
  uiProgram.Build(kUiVertex, kUiFragment, "ui");

  // Zero or less means choose for the device: a software rasterizer pays for each sample on the
  // CPU and gets 1, others get 4.
  if (samples <= 0) {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    const bool software = name.find("llvmpipe") != std::string::npos ||
                          name.find("softpipe") != std::string::npos ||
                          name.find("SwiftShader") != std::string::npos;
    samples = software ? 1 : 4;
  }
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 where the device allows 4 gives 4. The inner max keeps the upper bound from
  // falling below the lower one, which clamp requires.
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));

  glGenBuffers(1, &instanceVbo);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // GL's default minification filter reads mipmaps. This texture has none and would count as
  // incomplete without a plain filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  const Font& f = Font::Get();
  glGenTextures(1, &font);
  glBindTexture(GL_TEXTURE_2D, font);
  // The atlas has one byte per pixel and rows without padding. At the default alignment of 4, a
  // row 510 pixels wide would be read as 512 bytes and the glyphs would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // If the font is not usable, a single full texel keeps the texture complete and the ui program
  // drawable.
  if (f.ok())
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.atlasWidth(), f.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 f.atlas().data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, px);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Unit quads: centred for shadows and particles, along 0..1 for beams.
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  const float strip[] = {0, -1, 1, -1, 1, 1, 0, -1, 1, 1, 0, 1};
  for (auto [vao, vbo, data] : {std::tuple{&quadVao, &quadVbo, quad}, {&lineVao, &lineVbo, strip}}) {
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    // `data` is a plain pointer here, so the size comes from `quad` for both arrays; they must
    // keep the same length, twelve floats.
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  }

  // Capsules: a unit sphere cut at its equator, each half tagged with the end it belongs to.
  auto makeCapsule = [](Capsule& c, int segments, int capRings) {
    // Keeps just the normals, since on a unit sphere the normal is also the point. The fourth
    // float says which end a vertex belongs to.
    auto cap = meshes::Capsule(1, 2, segments, capRings);
    std::vector<float> v;
    // Vertices come in rings of segments + 1, so i / rowLen is the ring. For the limb, with 12
    // segments and 4 cap rings, vertices 0 to 64 are rings 0 to 4 and get 0; vertex 65 starts ring
    // 5 and gets 1.
    const size_t rowLen = static_cast<size_t>(segments + 1);
    for (size_t i = 0; i < cap->positions.size(); ++i) {
      const Vector3 n = cap->normals[i];
      v.insert(v.end(), {n.x, n.y, n.z, i / rowLen > static_cast<size_t>(capRings) ? 1.0f : 0.0f});
    }
    glGenVertexArrays(1, &c.vao);
    glGenBuffers(1, &c.vbo);
    glGenBuffers(1, &c.ibo);
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    // The index buffer binding is stored in the vertex array, so this must happen while c.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap->indices.size() * 4),
                 cap->indices.data(), GL_STATIC_DRAW);
    c.count = static_cast<GLsizei>(cap->indices.size());
  };
  makeCapsule(limb, 12, 4);
  makeCapsule(detail, 6, 2);
  glGenVertexArrays(1, &skyVao);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);
  // Layout and both buffer bindings are recorded once; DrawUi later replaces just the buffers'
  // contents.
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalized: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, extra)));
  // Leaves no vertex array bound, so a later index buffer binding cannot change this one.
  glBindVertexArray(0);
  (void)error;
  return true;
}

// Uploads a mesh on first use and returns the same copy as long as that mesh lives. Changes made
// to its data after the first draw are not picked up. An upload leaves no vertex array bound and
// GL_ARRAY_BUFFER on the mesh's vertices, so callers bind their own afterwards.
const GpuMesh& GlRenderer::Impl::MeshFor(const std::shared_ptr<const Mesh>& m) {
  auto it = meshes.find(m.get());
  if (it != meshes.end()) {
    if (it->second.source.lock() == m) return it->second;
    // The address now belongs to another mesh: drop the old copy and upload again.
    instancedAttribs.erase(it->second.vao);
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes.erase(it);
  }
  GpuMesh g;
  g.source = m;
  // Eight floats, 32 bytes, per vertex: position at byte 0, normal at 12, texture coordinates at
  // 24.
  std::vector<float> v;
  v.reserve(m->positions.size() * 8);
  for (size_t i = 0; i < m->positions.size(); ++i) {
    const Vector3 p = m->positions[i];
    // Normals and texture coordinates may be missing or shorter than the positions; the rest point
    // up and use (0, 0).
    const Vector3 n = i < m->normals.size() ? m->normals[i] : Vector3(0, 1, 0);
    const Vector2 uv = i < m->uvs.size() ? m->uvs[i] : Vector2(0);
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * 4), m->indices.data(),
               GL_STATIC_DRAW);
  g.count = static_cast<GLsizei>(m->indices.size());
  glBindVertexArray(0);
  return meshes[m.get()] = g;
}

// Null or empty textures give the white texel. An upload binds the new texture to the active unit,
// so unit 0 should be active, and pixels changed after the upload are not seen.
GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Texture>& t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return white;
  auto it = textures.find(t.get());
  if (it != textures.end()) {
    if (it->second.source.lock() == t) return it->second.id;
    glDeleteTextures(1, &it->second.id);
    textures.erase(it);
  }
  GpuTexture g;
  g.source = t;
  glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t->pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // The smooth filter blends between the mipmaps made above; the other shows hard pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  t->filterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filterLinear ? GL_LINEAR : GL_NEAREST);
  const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  textures[t.get()] = g;
  return g.id;
}

// glGetError also clears the error it returns. Only the latest kind is remembered: 0x502, 0x502,
// 0x501, 0x502 logs three lines.
void GlRenderer::Impl::CheckErrors() {
  const GLenum e = glGetError();
  if (e == GL_NO_ERROR || e == lastError) return;
  lastError = e;
  Log::Error("renderer: OpenGL error 0x{:x} while drawing", static_cast<unsigned>(e));
}

// Does nothing while the size stays the same. Otherwise the drawing buffer is rebuilt and the
// resolve buffer just dropped, because Draw makes that one when it needs it.
void GlRenderer::Impl::EnsureTarget(int w, int h) {
  if (fbo && w == fboWidth && h == fboHeight) return;
  if (fbo) {
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
  }
  if (resolveFbo) {
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &resolveColor);
    // Draw tests resolveFbo for zero to know whether to create it.
    resolveFbo = resolveColor = 0;
  }
  fboWidth = w;
  fboHeight = h;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  // A count of 0 asks GL for ordinary single-sampled storage. Colour and depth must have the same
  // count or the framebuffer is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
#ifndef NDEBUG
  // Waits for the GPU as glGetError does; release builds see an incomplete buffer in the error
  // check every few seconds.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the {}x{} drawing buffer with {} samples is not complete", w, h, samples);
#endif
}

// Uniform values stay with their program when another is used, so a second batch in the same view
// costs at most a program switch. Callers use the result to set their own per-view uniforms at the
// same time.
bool GlRenderer::Impl::Common(Program& p, const ViewList& v, const Environment& env) {
  Use(p.id);
  if (p.commonFor == viewSerial) return false;
  p.commonFor = viewSerial;
  p.Set("uViewProj", v.camera.projection * v.camera.view);
  p.Set("uCamPos", v.camera.position);
  p.Set("uToSun", env.toSun);
  p.Set("uSun", env.sun);
  p.Set("uAmbSky", env.ambientSky);
  p.Set("uAmbGround", env.ambientGround);
  p.Set("uFogColor", env.skyHorizon);
  p.Set("uSkyTop", env.skyTop);
  // The third number switches fog on or off in the shader.
  glUniform3f(p.U("uFogParams"), env.fogStart, env.fogEnd, env.fog ? 1.0f : 0.0f);
  return true;
}

// Draws from solid to see-through: opaque meshes and figures, sky, shadows, blended meshes,
// see-through figures, particles, lines. Later steps test against the depth of the earlier ones.
// `first` marks the frame's first view, whose buffer still holds undefined contents.
void GlRenderer::Impl::DrawView(const ViewList& v, const Environment& env, bool first) {
  const CameraClear clear = v.camera.clear;
  if (clear == CameraClear::Skybox) {
    // The sky covers every pixel the world leaves: only depth needs clearing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  } else if (first || clear == CameraClear::SolidColor) {
    // A first view that does not ask for a colour itself still needs one, and takes the horizon's.
    const Color bg = clear == CameraClear::SolidColor ? v.camera.background : env.skyHorizon;
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear respects the depth mask, so it has to be on for the depth to be cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (clear == CameraClear::DepthOnly) {
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const glm::mat4 viewProj = v.camera.projection * v.camera.view;
  // Outdates commonFor in the programs, so this view's camera is set again in those that go
  // through Common.
  ++viewSerial;
  // Every instance of the view in one upload.
  staging.clear();
  // Byte offsets of the batches, at the same index as the batch in its list.
  std::vector<size_t> opaqueAt, blendedAt;
  for (const MeshBatch& b : v.opaque) opaqueAt.push_back(Stage(b.instances));
  for (const MeshBatch& b : v.blended) blendedAt.push_back(Stage(b.instances));
  const size_t figuresAt = Stage(v.figures);
  const size_t detailsAt = Stage(v.figureDetails);
  const size_t seeThroughAt = Stage(v.blendedFigures);
  const size_t shadowsAt = Stage(v.shadows);
  const size_t particlesAt = Stage(v.particles);
  const size_t linesAt = Stage(v.lines);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // A fresh store per view: draws already given keep reading the data they were given with.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging.size()), staging.data(), GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Meshes wind counter-clockwise seen from outside in the world's left-handed frame; the view's
  // mirror turns that into clockwise on screen.
  glFrontFace(GL_CW);
  glActiveTexture(GL_TEXTURE0);

  auto drawBatches = [&](const std::vector<MeshBatch>& list, const std::vector<size_t>& at, bool blended) {
    for (size_t i = 0; i < list.size(); ++i) {
      const MeshBatch& b = list[i];
      // Empty batches were staged as well, so skipping them here leaves `at` in step with the
      // list.
      if (b.instances.empty()) continue;
      // Water comes first, so a textured water batch still uses the water program.
      Program& p = b.surface == Surface::Water ? water : b.texture ? litTextured : lit;
      if (Common(p, v, env)) {
        p.Set("uTex", 0);
        if (b.surface == Surface::Water) p.Set("uTime", env.time);
      }
      glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
      // Must precede the bindings below, because an upload changes them.
      const GpuMesh& g = MeshFor(b.mesh);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      Instanced(g.vao, 9, sizeof(MeshInstance), at[i]);
      // Blended surfaces are tested against depth but do not write it, so they do not hide each
      // other.
      if (blended) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque picture stays opaque: alpha 0.5 over 1 gives
        // 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(b.instances.size()));
      ++stats.drawCalls;
      stats.triangles += g.count / 3 * static_cast<int>(b.instances.size());
      stats.instances += static_cast<int>(b.instances.size());
    }
  };
  drawBatches(v.opaque, opaqueAt, false);

  // Same program and instance layout for both lists; limbs use the fine capsule and small parts
  // the coarse one.
  for (auto [list, at, mesh] :
       {std::tuple{&v.figures, figuresAt, &limb}, {&v.figureDetails, detailsAt, &detail}}) {
    if (list->empty()) continue;
    Common(figure, v, env);
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    Instanced(mesh->vao, 3, sizeof(CapsuleInstance), at);
    glDrawElementsInstanced(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(list->size()));
    ++stats.drawCalls;
    stats.triangles += mesh->count / 3 * static_cast<int>(list->size());
    stats.instances += static_cast<int>(list->size());
  }

  if (clear == CameraClear::Skybox) {
    // Behind everything drawn so far: only the pixels left at the far plane run the sky.
    glEnable(GL_DEPTH_TEST);
    // Cleared depth is the far plane itself, so an equal depth must pass or no sky would appear.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The sky does not go through Common, so its uniforms are set here for each view.
    Use(sky.id);
    sky.Set("uInvViewProj", glm::inverse(viewProj));
    sky.Set("uCamPos", v.camera.position);
    sky.Set("uSkyTop", env.skyTop);
    sky.Set("uSkyHorizon", env.skyHorizon);
    sky.Set("uSkyBottom", env.skyBottom);
    sky.Set("uToSun", env.toSun);
    sky.Set("uSun", env.sun);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
  }

  // Shadow quads are flat and may face either way, so culling is off.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!v.shadows.empty()) {
    Use(shadow.id);
    shadow.Set("uViewProj", viewProj);
    shadow.Set("uStrength", env.shadowStrength);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows slightly towards the viewer in depth, so that they win against the ground
    // they lie on instead of flickering.
    glPolygonOffset(-1, -2);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    Instanced(quadVao, 3, sizeof(BlobInstance), shadowsAt);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(v.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats.drawCalls;
    stats.triangles += 2 * static_cast<int>(v.shadows.size());
  }

  // Blended meshes show their front faces only. They are drawn in the order of the list, which
  // decides what blends over what.
  glEnable(GL_CULL_FACE);
  drawBatches(v.blended, blendedAt, true);
  if (!v.blendedFigures.empty()) {
    // Depth first, then colour where the depth is the figure's own: each pixel blends once.
    Common(figure, v, env);
    glBindVertexArray(limb.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    Instanced(limb.vao, 3, sizeof(CapsuleInstance), seeThroughAt);
    const auto count = static_cast<GLsizei>(v.blendedFigures.size());
    glDisable(GL_BLEND);
    // First pass: depth only. It stays in the buffer, so particles and lines behind the figure are
    // hidden later.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDrawElementsInstanced(GL_TRIANGLES, limb.count, GL_UNSIGNED_INT, nullptr, count);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Equality works because both passes run the same program on the same data and so get
    // identical depths.
    glDepthFunc(GL_EQUAL);
    glDrawElementsInstanced(GL_TRIANGLES, limb.count, GL_UNSIGNED_INT, nullptr, count);
    glDepthFunc(GL_LEQUAL);
    stats.drawCalls += 2;
    // Both passes count as triangles, instances once: ten limbs of 300 indices add 2 x (100 x 10)
    // = 2000 triangles and 10 instances.
    stats.triangles += 2 * (limb.count / 3 * count);
    stats.instances += count;
  }
  // The steps above may have changed these, so the state for particles and lines is set anew.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  if (!v.particles.empty()) {
    Common(particle, v, env);
    const glm::mat4& view = v.camera.view;
    // The camera's right and up in the world: rows of the view matrix.
    particle.Set("uRight", Vector3(view[0][0], view[1][0], view[2][0]));
    particle.Set("uUp", Vector3(view[0][1], view[1][1], view[2][1]));
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Shares quadVao with the shadows: the same three locations, pointed at another offset and
    // stride.
    Instanced(quadVao, 3, sizeof(ParticleInstance), particlesAt);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(v.particles.size()));
    ++stats.drawCalls;
    stats.triangles += 2 * static_cast<int>(v.particles.size());
  }

  if (!v.lines.empty()) {
    Use(line.id);
    line.Set("uViewProj", viewProj);
    line.Set("uCamPos", v.camera.position);
    line.Set("uGlow", 5.0f);
    // The shader's colour is added in full and alpha says how much of the picture behind it goes:
    // 0 purely adds light, 1 replaces.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    Instanced(lineVao, 4, sizeof(LineSegment), linesAt);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(v.lines.size()));
    ++stats.drawCalls;
    stats.triangles += 2 * static_cast<int>(v.lines.size());
  }
  // Draw's clear for a frame without views does not set the depth mask itself and relies on it
  // being on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Runs twice per frame, for the interface and the overlays, refilling the same two buffers.
// Batches are drawn in list order without a depth test, so later ones cover earlier ones.
void GlRenderer::Impl::DrawUi(const UiDrawList& ui, int w, int h) {
  if (ui.batches.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Use(uiProgram.id);
  glUniform2f(uiProgram.U("uScreen"), static_cast<float>(w), static_cast<float>(h));
  uiProgram.Set("uSprite", 0);
  uiProgram.Set("uFont", 1);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)),
               ui.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.indices.size() * 4), ui.indices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, font);
  // Back to unit 0 before the loop: TextureFor and the binding there would otherwise replace the
  // font on unit 1.
  glActiveTexture(GL_TEXTURE0);
  const std::shared_ptr<Texture>& atlas = SpriteAtlas::Get().texture();
  for (const UiBatch& b : ui.batches) {
    if (b.indexCount == 0) continue;
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture ? b.texture : atlas));
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so that partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21, 11
      // pixels wide. An inside-out rectangle gets size 0, since GL rejects negative sizes.
      const int x0 = static_cast<int>(std::floor(b.scissor.x)),
                y0 = static_cast<int>(std::floor(b.scissor.y));
      const int x1 = static_cast<int>(std::ceil(b.scissor.xMax())),
                y1 = static_cast<int>(std::ceil(b.scissor.yMax()));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      // An earlier batch may have left clipping on.
      glDisable(GL_SCISSOR_TEST);
    }
    // The offset is in bytes: first index 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(b.firstIndex) * 4));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(b.indexCount / 3);
  }
  // The scissor would also cut off the next frame's clears and blits.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Draws the views, resolves them into `target`, then draws the interface there at one sample per
// pixel of ours. `target` must be at least the frame's size and stays bound afterwards.
void GlRenderer::Draw(const Frame& frame, unsigned target) {
  Impl& d = *impl_;
  const RenderList& world = frame.scene;
  const int width = frame.size.width, height = frame.size.height;
  d.stats = {};
  if (++d.frames % 600 == 0) d.Sweep();
    // Asking for GL errors makes the caller wait for the GPU (in a browser, a round trip to its GPU
    // process): every frame in debug builds, once every ten seconds or so otherwise.
#ifdef NDEBUG
  if (d.frames % 600 == 1) d.CheckErrors();
#else
  d.CheckErrors();
#endif
  // Nothing to draw into. The frame still counts and the stats stay at zero.
  if (width <= 0 || height <= 0) return;
  d.EnsureTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
  glViewport(0, 0, width, height);
  // Without a view nothing else would clear the buffer, so it is filled with the sky's colour.
  if (world.viewCount == 0) {
    const Color c = world.environment.skyTop;
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < world.viewCount; ++i) d.DrawView(world.views[i], world.environment, i == 0);

  // Resolve the samples into the target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
  if (d.blitDirect) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Resolving samples requires equal rectangles, and a colour format that matches the target's.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (!d.blitCheckedValid || d.blitChecked != target) {
      d.blitChecked = target;
      d.blitCheckedValid = true;
      if (glGetError() != GL_NO_ERROR) {
        // The target's format differs from ours: resolve into a plain buffer first.
        d.blitDirect = false;
        Log::Info("renderer: resolving through an extra buffer (the target's format differs)");
      }
    }
  }
  // Not an else: when the direct blit has just failed, the same frame is resolved again this way
  // and still reaches the target.
  if (!d.blitDirect) {
    if (!d.resolveFbo) {
      glGenFramebuffers(1, &d.resolveFbo);
      glGenRenderbuffers(1, &d.resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, d.resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.resolveColor);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    // Two steps: this one resolves between equal formats, and the next copies single samples,
    // where GL may convert the format.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // The samples are not needed any more: a tiled GPU need not write them back.
  const GLenum discard[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
  // Has to come after the last read from this buffer. Its contents are undefined from here on, so
  // the next frame must clear or cover it.
  glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
  glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, discard);
  // The interface goes straight onto the picture: its shapes and glyphs smooth their own edges.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  // Overlays go second and so lie over the interface.
  d.DrawUi(frame.interface, width, height);
  d.DrawUi(frame.overlays, width, height);
}

}  // namespace sd::gl
