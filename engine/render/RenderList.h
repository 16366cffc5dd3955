#pragma once
// What the 3D world looks like from each camera this frame, as instance lists ready for any
// graphics API: mesh instances batched by mesh, texture and surface; stick figures as capsules;
// blob shadows; particles; line segments. The render system builds it (SceneBuilders.h) and
// changes nothing in the world doing so.
//
// Cameras: every enabled camera on an active object draws, in increasing depth, each over the
// last. Objects draw in a camera when their layer is in its culling mask and their bounds touch
// its view.
//
// Materials: the main colour tints; a material with both "_TopColor" and "_BottomColor" also
// shades its mesh from the bottom colour at the mesh's lowest point to the top colour at its
// highest; the main texture is sampled at uv × scale + offset. Shaders: "standard" and
// "gradient" are lit, "unlit" ignores the light, "water" is the animated water surface. A main
// colour with alpha below 1 draws blended, after the opaque world; so does a stick figure.
//
// Particles: soft puffs that swell and fade, or paper bits in bright hues when the particle
// system's material asks for confetti (Material::particleShape).
//
// Shadows: a soft dark blob on the ground under every stick figure and every mesh renderer that
// casts shadows, found by the ground probe (straight down from the object's lowest point).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace sd {

enum class Surface : std::uint8_t { Lit, Unlit, Water };

struct MeshInstance {
  glm::mat4 model;
  glm::vec4 color, top, bottom;
  glm::vec4 uv;      // offset xy, scale zw
  glm::vec4 params;  // x: gradient on, y/z: the mesh's lowest and highest y, w: unlit
};

struct MeshBatch {
  std::shared_ptr<const Mesh> mesh;
  std::shared_ptr<const Texture> texture;  // null: plain white
  Surface surface = Surface::Lit;
  bool blended = false;
  float distance = 0;  // farthest instance from the camera (blended batches draw far to near)
  std::vector<MeshInstance> instances;
};

struct CapsuleInstance {
  glm::vec4 a, b;  // end points (xyz) and radii (w)
  glm::vec4 color;
};

struct BlobInstance {
  glm::vec4 center;  // xyz, opacity
  glm::vec4 normal;  // xyz
  glm::vec4 axes;    // radius along x, radius along z, turn about the normal (radians)
};

struct ParticleInstance {
  glm::vec4 position;  // xyz, size
  glm::vec4 color;
  glm::vec4 params;  // x: spin (radians), y: shape (0 soft puff, 1 confetti)
};

struct LineSegment {
  glm::vec4 a, b;  // xyz, width
  glm::vec4 colorA, colorB;
};

struct CameraView {
  glm::mat4 view{1}, projection{1};
  Vector3 position{0, 0, 0};
  CameraClear clear = CameraClear::SolidColor;
  Color background;
  float farClip = 1000;
};

struct ViewList {
  CameraView camera;
  std::vector<MeshBatch> opaque, blended;
  std::vector<CapsuleInstance> figures;
  // Small parts of figures (eyes), drawn from a coarser capsule.
  std::vector<CapsuleInstance> figureDetails;
  // Figures whose colour has alpha below 1, eyes included: drawn after the blended meshes, each
  // pixel once at the figure's nearest surface, so a see-through figure reads evenly.
  std::vector<CapsuleInstance> blendedFigures;
  std::vector<BlobInstance> shadows;
  std::vector<ParticleInstance> particles;
  std::vector<LineSegment> lines;
};

struct Environment {
  Color skyTop, skyHorizon, skyBottom;
  Vector3 toSun{0, 1, 0};  // unit vector towards the sun
  Color sun;               // colour × intensity
  Color ambientSky, ambientGround;
  bool fog = true;
  float fogStart = 35, fogEnd = 140;
  float shadowStrength = 0.35f;
  float time = 0;  // seconds, for animated surfaces
};

struct RenderList {
  Environment environment;
  std::vector<ViewList> views;
  size_t viewCount = 0;  // views in use (the vector keeps spare ones to reuse their storage)
};

// Where the ground is under a point: the hit point and the surface normal, or nothing.
struct GroundHit {
  Vector3 point, normal;
};
using GroundProbe = std::function<std::optional<GroundHit>(const Vector3& from, float maxDistance)>;

}  // namespace sd
