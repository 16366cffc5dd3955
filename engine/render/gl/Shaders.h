#pragma once
// The renderer's shaders, GLSL ES 3.00 (OpenGL ES 3.0 and WebGL 2 alike). Every shader starts
// with kHeader; the fragment shaders of lit things also take kLighting (Shade and Fog) before
// their own text.
namespace sd::gl::shaders {

extern const char* const kHeader;
extern const char* const kLighting;

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kWaterFragment;
extern const char* const kFigureVertex;
extern const char* const kFigureFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace sd::gl::shaders
