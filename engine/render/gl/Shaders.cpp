/*
 * Holds the GLSL text of the renderer's programs as constants that are joined into whole shaders
 * before compiling. kHeader goes first, then kLighting where the body calls Light, Rim, Fog or
 * FogAmount or reads its uniforms: kLitVertex, kWaterFragment, kFigureVertex and
 * kParticleFragment. The sky shaders, kLitFragment and kLineVertex declare some of the same
 * uniforms themselves, so they must go without kLighting or the names clash. Each vertex shader's
 * outputs must match its fragment shader's inputs in name and type.
 */
#include "engine/render/gl/Shaders.h"

namespace sd::gl::shaders {

// GLSL wants #version before anything else, so defines such as TEXTURED go after this text. The
// precision line is needed because fragment shaders have no default for float.
const char* const kHeader = "#version 300 es\nprecision highp float;\n";

// Soft light: the sun wrapped round the shape, light from the sky above and the ground below, a
// faint rim; fog towards the horizon colour.
const char* const kLighting = R"(
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform vec3 uSkyTop;
// The light falling on a surface of normal n at `world`: a colour the surface's own colour is
// multiplied by, and a faint rim added on top.
vec3 Light(vec3 n) {
  float wrap = clamp(dot(n, uToSun) * 0.55 + 0.45, 0.0, 1.0);
  vec3 amb = mix(uAmbGround, uAmbSky, clamp(n.y * 0.5 + 0.5, 0.0, 1.0));
  return amb * 0.5 + uSun * (wrap * wrap);
}
vec3 Rim(vec3 n, vec3 world) {
  float r = 1.0 - clamp(dot(n, normalize(uCamPos - world)), 0.0, 1.0);
  r *= r;
  return r * r * 0.10 * uAmbSky;
}
// How far a point is into the fog, 0 to 0.9; smooth enough to work out per vertex.
float FogAmount(vec3 world) {
  if (uFogParams.z < 0.5) return 0.0;
  vec3 d = world - uCamPos;
  float f = clamp((sqrt(dot(d, d)) - uFogParams.x) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  return f * f * (3.0 - 2.0 * f) * 0.9;
}
vec3 Fog(vec3 c, vec3 world) { return mix(c, uFogColor, FogAmount(world)); }
)";

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iTop;
layout(location = 9) in vec4 iBottom;
layout(location = 10) in vec4 iUv;
layout(location = 11) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;
out vec3 vRim;
out float vFog;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // The cofactor matrix is the inverse transpose up to a factor, which the normalising removes.
  mat3 a = mat3(m);
  vec3 n = normalize(mat3(cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])) * aNormal);
  vNormal = n;
  vUv = aUv * iUv.zw + iUv.xy;
  float t = clamp((aPos.y - iParams.y) / max(iParams.z - iParams.y, 1e-4), 0.0, 1.0);
  vColor = iParams.x > 0.5 ? iColor * mix(iBottom, iTop, t) : iColor;
  bool unlit = iParams.w > 0.5;
  vLight = unlit ? vec3(1.0) : Light(n);
  vRim = unlit ? vec3(0.0) : Rim(n, w.xyz);
  vFog = FogAmount(w.xyz);
  gl_Position = uViewProj * w;
}
)";

// Fog is mixed in last so that it covers the rim too, and alpha is left alone. At the deepest fog,
// 0.9, a tenth of the lit colour still shows.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in vec3 vRim;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 frag;
void main() {
#ifdef TEXTURED
  vec4 base = texture(uTex, vUv) * vColor;
#else
  vec4 base = vColor;
#endif
  frag = vec4(mix(base.rgb * vLight + vRim, uFogColor, vFog), base.a);
}
)";

// The waves are sums of sines over world x and z, so neighbouring pieces of water ripple without a
// seam. Only faces pointing up take the wave normal; sides keep their own. Reflection grows as the
// view flattens: with dot(n, v) at 0.5, fres is 0.125 and about 7% sky is mixed in, against 55% at
// a grazing angle.
const char* const kWaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in vec3 vRim;
uniform float uTime;
out vec4 frag;
void main() {
  vec2 p = vWorld.xz;
  float t = uTime;
  vec2 g = vec2(cos(p.x * 1.3 + t * 1.6), sin(p.y * 1.1 + t * 1.3)) * 0.07;
  g += vec2(cos((p.x + p.y) * 2.7 - t * 2.2), sin((p.x - p.y) * 2.3 + t * 1.9)) * 0.04;
  vec3 flat_n = normalize(vNormal);
  vec3 n = flat_n.y > 0.5 ? normalize(vec3(g.x, 1.0, g.y)) : flat_n;
  vec3 v = normalize(uCamPos - vWorld);
  float fres = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0);
  vec3 c = vColor.rgb * (0.78 + 0.22 * clamp(n.y, 0.0, 1.0));
  c = mix(c, uSkyTop * 1.1, fres * 0.55);
  vec3 h = normalize(uToSun + v);
  float spec = pow(max(dot(n, h), 0.0), 90.0);
  float ripple = smoothstep(0.82, 0.97, sin(p.x * 2.6 + sin(p.y * 1.7 + t) * 1.6 + t * 1.8) * 0.5 + 0.5);
  c += spec * uSun * 0.9 + ripple * 0.10 * step(0.5, flat_n.y);
  frag = vec4(Fog(c, vWorld), clamp(vColor.a * (0.8 + fres * 0.2), 0.0, 1.0));
}
)";

// Stretches one unit sphere into a limb: each vertex belongs to end a or b and is pushed out by
// that end's radius, kept in w. With iA (0,0,0,0.1) and iB (0,1,0,0.2), the vertex (1,0,0) of end
// b lands at (0.2,1,0). Ends that coincide take an upright axis, and near-vertical limbs a fixed
// x, since the cross product with up would vanish.
const char* const kFigureVertex = R"(
layout(location = 0) in vec4 aPos;  // xyz: point of the unit sphere, w: which end (0 a, 1 b)
layout(location = 3) in vec4 iA;
layout(location = 4) in vec4 iB;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vec3 axis = iB.xyz - iA.xyz;
  float len = length(axis);
  vec3 y = len > 1e-5 ? axis / len : vec3(0.0, 1.0, 0.0);
  vec3 x = abs(y.y) < 0.99 ? normalize(cross(y, vec3(0.0, 1.0, 0.0))) : vec3(1.0, 0.0, 0.0);
  vec3 z = cross(x, y);
  vec3 n = mat3(x, y, z) * aPos.xyz;
  vec3 w = mix(iA.xyz, iB.xyz, aPos.w) + n * mix(iA.w, iB.w, aPos.w);
  vColor = vec4(Fog(iColor.rgb * Light(n) * 1.05 + Rim(n, w), w), iColor.a);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The colour arrives lit and fogged from kFigureVertex; doing either here would apply it twice.
const char* const kFigureFragment = R"(
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

// Covers the screen with one triangle and no vertex buffer: ids 0, 1 and 2 give (-1,-1), (3,-1)
// and (-1,3). Depth comes out as exactly 1, so the depth test must accept equal values over a
// buffer cleared to 1. The ray is normalised per pixel, as interpolation would spoil its length.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the sky leave the horizon colour quickly: up = 0.25 is already halfway to
// uSkyTop. The sun's disc fades out between about 1.8 and 3.1 degrees from uToSun, which must have
// unit length; the wide glow is the twelfth power of s.
const char* const kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uToSun;
uniform vec3 uSun;
out vec4 frag;
void main() {
  vec3 d = normalize(vRay);
  float up = d.y;
  vec3 c = up > 0.0 ? mix(uSkyHorizon, uSkyTop, sqrt(up)) : mix(uSkyHorizon, uSkyBottom, smoothstep(0.05, 0.7, -up));
  float s = max(dot(d, uToSun), 0.0);
  float s4 = s * s;
  s4 *= s4;
  c += uSun * (smoothstep(0.9985, 0.9995, s) * 0.8 + s4 * s4 * s4 * 0.12);
  frag = vec4(c, 1.0);
}
)";

// Builds two axes in the plane of the ground and turns them by iAxes.z radians. On level ground
// without a turn, iAxes.x reaches along world x and iAxes.y along world z. The other f is for
// normals near z, where the cross product would vanish; the 0.015 lift keeps the quad from
// flickering against the ground.
const char* const kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 iCenter;
layout(location = 4) in vec4 iNormal;
layout(location = 5) in vec4 iAxes;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vOpacity;
void main() {
  vec3 n = normalize(iNormal.xyz);
  vec3 f = abs(n.z) < 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
  vec3 x = normalize(cross(n, f));
  vec3 z = cross(x, n);
  float c = cos(iAxes.z), s = sin(iAxes.z);
  vec3 ax = x * c - z * s;
  vec3 az = x * s + z * c;
  vec3 w = iCenter.xyz + n * 0.015 + ax * aCorner.x * iAxes.x + az * aCorner.y * iAxes.y;
  vLocal = aCorner;
  vOpacity = iCenter.w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Full strength inside a quarter of the radius, half at 0.625 and nothing from 1 on, so the quad's
// corners vanish and an ellipse remains.
const char* const kShadowFragment = R"(
in vec2 vLocal;
in float vOpacity;
uniform float uStrength;
out vec4 frag;
void main() {
  float d = length(vLocal);
  float a = (1.0 - smoothstep(0.25, 1.0, d)) * vOpacity * uStrength;
  frag = vec4(0.10, 0.12, 0.28, a);
}
)";

// Spans the quad along the camera's right and up axes so that it faces the viewer. iPos.w is the
// full size, hence the half. Paper is squashed by the same angle that spins it, to between 0.1 and
// 1 of its height, so it never disappears edge on.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 iPos;
layout(location = 4) in vec4 iColor;
layout(location = 5) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
out vec3 vWorld;
flat out float vShape;
void main() {
  float c = cos(iParams.x), s = sin(iParams.x);
  vec2 r = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);
  if (iParams.y > 0.5) r.y *= 0.55 + 0.45 * cos(iParams.x * 1.7);  // paper turning over
  vec3 w = iPos.xyz + (uRight * r.x + uUp * r.y) * iPos.w * 0.5;
  vLocal = aCorner;
  vColor = iColor;
  vWorld = w;
  vShape = iParams.y;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Paper fills its whole quad; other particles fade to nothing at radius 1, which hides the quad's
// corners.
const char* const kParticleFragment = R"(
in vec2 vLocal;
in vec4 vColor;
in vec3 vWorld;
flat in float vShape;
out vec4 frag;
void main() {
  float a;
  if (vShape > 0.5) {
    a = 1.0;
  } else {
    float d = length(vLocal);
    a = 1.0 - smoothstep(0.15, 1.0, d);
  }
  frag = vec4(Fog(vColor.rgb, vWorld), vColor.a * a);
}
)";

// Turns a flat strip about the beam's axis to face the camera, falling back to straight up when
// looked at end on. The strip is widened for the glow and lengthened by half that half width at
// both ends: width 0.2 with uGlow 3 gives 0.3 to each side and 0.15 past each end.
const char* const kLineVertex = R"(
layout(location = 0) in vec2 aCorner;  // x along 0..1, y across -1..1
layout(location = 3) in vec4 iA;
layout(location = 4) in vec4 iB;
layout(location = 5) in vec4 iColorA;
layout(location = 6) in vec4 iColorB;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uGlow;  // the glow's width over the beam's
out float vAcross;
out vec4 vColor;
void main() {
  vec3 d = iB.xyz - iA.xyz;
  vec3 dir = d / max(length(d), 1e-5);
  vec3 p = mix(iA.xyz, iB.xyz, aCorner.x);
  vec3 side = cross(dir, normalize(uCamPos - p));
  side = length(side) > 1e-4 ? normalize(side) : vec3(0.0, 1.0, 0.0);
  float halfWidth = mix(iA.w, iB.w, aCorner.x) * 0.5 * uGlow;
  vec3 w = p + side * aCorner.y * halfWidth + dir * (aCorner.x * 2.0 - 1.0) * halfWidth * 0.5;
  vAcross = aCorner.y;
  vColor = mix(iColorA, iColorB, aCorner.x);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// With uGlow 3 the solid core ends a third of the way out and the halo fills the rest, reaching
// zero at the strip's edge. Blending must not multiply the colour by alpha again.
const char* const kLineFragment = R"(
in float vAcross;
in vec4 vColor;
uniform float uGlow;
out vec4 frag;
void main() {
  float r = abs(vAcross) * uGlow;  // in half widths of the beam
  float core = 1.0 - smoothstep(0.6, 1.0, r);
  float glow = exp(-r * 0.9) * (1.0 - smoothstep(0.5, 1.0, abs(vAcross)));
  // Premultiplied: the halo tints what lies behind it, the core shines nearly white.
  float a = max(core, glow * 0.75) * vColor.a;
  vec3 c = mix(vColor.rgb * glow * 0.75, mix(vColor.rgb, vec3(1.0), 0.55), core);
  frag = vec4(c * vColor.a, a);
}
)";

// Positions are in pixels from the bottom left: (0,0) maps to (-1,-1) and uScreen to (1,1). The
// flat outputs are not interpolated, so all corners of a shape should carry the same aShape and
// aExtra.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aExtra;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vExtra;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vExtra = aExtra;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape.x picks the kind, so sprites, text and boxes can share a draw. Text reads a distance
// field whose outline is at 0.502; vShape.w scales it to pixels, y shifts the outline and z, which
// must not be zero, softens it. Boxes take vUv as the offset from their centre, yz as half size
// and w as corner radius: for 50 by 20 with radius 8, the point (50,0) gives q = (8,-12), dist 0
// and half coverage.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vExtra;
uniform sampler2D uSprite;
uniform sampler2D uFont;
out vec4 frag;
void main() {
  int mode = int(vShape.x + 0.5);
  if (mode == 0) {
    frag = texture(uSprite, vUv) * vColor;
  } else if (mode == 1) {
    float d = texture(uFont, vUv).r;
    float px = (d - 0.502) * vShape.w + vShape.y;
    float a = clamp(px / vShape.z + 0.5, 0.0, 1.0);
    frag = vec4(vColor.rgb, vColor.a * a);
  } else {
    vec2 q = abs(vUv) - vShape.yz + vShape.w;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
    float soft = vExtra.x;
    float a = soft > 1.5 ? 1.0 - smoothstep(-soft, soft, dist) : clamp(0.5 - dist, 0.0, 1.0);
    vec3 c = vColor.rgb * (1.0 + vExtra.y * vUv.y / max(vShape.z, 1.0));
    frag = vec4(c, vColor.a * a);
  }
}
)";

}  // namespace sd::gl::shaders
