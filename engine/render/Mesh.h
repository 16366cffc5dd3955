#pragma once
// Triangle meshes: positions, normals, texture coordinates and an index list.
//
// Front faces wind counter-clockwise seen from outside: for a triangle (a, b, c),
// cross(b - a, c - a) points along the face's outward normal.
//
// Procedural meshes are made by name through the asset cache from the recipes registered under
// those names (MeshRecipes; the game adds its own). The engine's own are centred on the origin:
//   "mesh/box"      1 × 1 × 1
//   "mesh/sphere"   diameter 1
//   "mesh/capsule"  radius 0.5, height 2 along y
//   "mesh/cylinder" radius 0.5, height 2 along y
//   "mesh/plane"    10 × 10 in x-z, facing +y
//   "mesh/quad"     1 × 1 in x-y, facing -z (towards a camera looking along +z)
//   "mesh/wedge"    1 × 1 × 1 ramp rising from y = -0.5 at z = -0.5 to y = 0.5 at z = 0.5
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace sd {

class Mesh : public Asset {
 public:
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;

  // A coarser version drawn instead when the mesh covers only a few pixels (may be empty).
  std::shared_ptr<Mesh> lod;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  // Axis-aligned bounds of the positions (both zero for an empty mesh).
  Vector3 boundsMin() const;
  Vector3 boundsMax() const;

  // Appends a vertex and returns its index.
  std::uint32_t AddVertex(const Vector3& p, const Vector3& n, const Vector2& uv);
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

// Meshes made by code: a recipe registered under the mesh's name (usually by static registration
// beside the recipe), made on first use by Assets::Load<Mesh> and cached there. An unknown name
// is an error that lists the registered ones.
class MeshRecipes {
 public:
  using Recipe = std::function<std::shared_ptr<Mesh>()>;
  // A second recipe under a name already taken is refused with an error naming it.
  static void Add(const std::string& name, Recipe recipe);
  // Registered names, sorted.
  static std::vector<std::string> Names();
  // A freshly made mesh carrying the name, or empty for an unknown name.
  static std::shared_ptr<Mesh> Make(const std::string& name);
};

namespace meshes {
// A flat quad from four corners given counter-clockwise seen from outside.
void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
std::shared_ptr<Mesh> Box(const Vector3& size = {1, 1, 1});
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 8);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
std::shared_ptr<Mesh> Plane(float size = 10, int cells = 10);
std::shared_ptr<Mesh> Quad(float size = 1);
std::shared_ptr<Mesh> Wedge(const Vector3& size = {1, 1, 1});
// The mesh a registered name stands for, or empty with `error` set.
std::shared_ptr<Mesh> ByName(const std::string& name, std::string& error);
}  // namespace meshes

}  // namespace sd
