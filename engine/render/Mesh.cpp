/*
 * Builds triangle meshes in code and hands them out by name. During static initialisation it
 * registers the mesh loader and the built-in recipes; a load by name then runs through ByName to
 * Make, which calls the recipe and stamps the name on the result. The shapes are put together from
 * a few helpers for quads, triangles, discs and surfaces of revolution, which append to whatever
 * the mesh already holds. Corner order matters throughout: it decides the front side and, for
 * quads and single triangles, the normal too.
 */
#include "engine/render/Mesh.h"

#include <map>
#include <numbers>

#include "engine/core/Log.h"

namespace sd {

namespace {
// A function-local static is built on first call, so a recipe registered from another source
// file's static initialiser finds the map ready whatever the initialisation order.
std::map<std::string, MeshRecipes::Recipe>& Recipes() {
  static std::map<std::string, MeshRecipes::Recipe> recipes;
  return recipes;
}

[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Mesh>(
      [](const std::string& name, std::string& error) { return meshes::ByName(name, error); });
  // The primitives; the round ones have a coarse version for when they are small on screen.
  MeshRecipes::Add("mesh/box", [] { return meshes::Box(); });
  // With 24 segments and 16 rings the full sphere has 768 triangles; the 10 by 6 version has 120.
  MeshRecipes::Add("mesh/sphere", [] {
    auto m = meshes::Sphere();
    m->lod = meshes::Sphere(0.5f, 10, 6);
    return m;
  });
  MeshRecipes::Add("mesh/capsule", [] {
    auto m = meshes::Capsule();
    m->lod = meshes::Capsule(0.5f, 2, 10, 3);
    return m;
  });
  MeshRecipes::Add("mesh/cylinder", [] {
    auto m = meshes::Cylinder();
    m->lod = meshes::Cylinder(0.5f, 2, 10);
    return m;
  });
  MeshRecipes::Add("mesh/plane", [] { return meshes::Plane(); });
  MeshRecipes::Add("mesh/quad", [] { return meshes::Quad(); });
  MeshRecipes::Add("mesh/wedge", [] { return meshes::Wedge(); });
  return true;
}();

constexpr float kPi = std::numbers::pi_v<float>;

// The three corners must not lie on one line, or the cross product has no length to normalise.
// Vertices are not shared with neighbouring faces, which keeps the edges hard.
void AddTri(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
  m.AddTriangle(m.AddVertex(a, n, {0, 0}), m.AddVertex(b, n, {1, 0}), m.AddVertex(c, n, {0, 1}));
}

// A surface of revolution about y: profile points (radius, y, normal) from bottom to top.
struct ProfilePoint {
  float radius, y;
  Vector2 normal;  // (radial, y)
  float v;
};

// Each profile point becomes a row of segments + 1 vertices. The first and last of a row lie at
// the same place but carry u = 0 and u = 1, so a texture wraps without a strip running backwards
// at the seam. Neighbouring rows are then joined by two triangles a cell.
void AddRevolution(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const auto cols = static_cast<std::uint32_t>(segments + 1);
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float a = u * 2 * kPi;
      const float cx = std::cos(a), sz = std::sin(a);
      m.AddVertex({p.radius * cx, p.y, p.radius * sz},
                  glm::normalize(Vector3(p.normal.x * cx, p.normal.y, p.normal.x * sz)), {u, p.v});
    }
  }
  // Writing r + 1 < size rather than r < size - 1 keeps an empty profile from wrapping round to a
  // huge unsigned count.
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = base + r * cols + s, b = a + 1, c = a + cols, d = c + 1;
      // Going round with increasing angle turns from +x towards +z: seen from outside that is
      // clockwise, so the rows are joined lower-left, upper-left, upper-right.
      m.AddTriangle(a, c, d);
      m.AddTriangle(a, d, b);
    }
  }
}

// A fan round a centre vertex. The rim has vertices of its own, so the cap's normal stays straight
// up or down instead of sharing the side's.
void AddDisc(Mesh& m, float radius, float y, bool up, int segments) {
  const Vector3 n(0, up ? 1.0f : -1.0f, 0);
  const auto centre = m.AddVertex({0, y, 0}, n, {0.5f, 0.5f});
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
    m.AddVertex({radius * std::cos(a), y, radius * std::sin(a)}, n,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    // Increasing angle runs from +x to +z, which is clockwise seen from above, so the upward disc
    // takes its rim points in reverse.
    if (up)
      m.AddTriangle(centre, first + s + 1, first + s);
    else
      m.AddTriangle(centre, first + s, first + s + 1);
  }
}
}  // namespace

Vector3 Mesh::boundsMin() const {
  if (positions.empty()) return {0, 0, 0};
  Vector3 r = positions[0];
  for (const Vector3& p : positions) r = glm::min(r, p);
  return r;
}

Vector3 Mesh::boundsMax() const {
  if (positions.empty()) return {0, 0, 0};
  Vector3 r = positions[0];
  for (const Vector3& p : positions) r = glm::max(r, p);
  return r;
}

std::uint32_t Mesh::AddVertex(const Vector3& p, const Vector3& n, const Vector2& uv) {
  positions.push_back(p);
  normals.push_back(n);
  uvs.push_back(uv);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

void Mesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

namespace meshes {

void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto i0 = m.AddVertex(a, n, {0, 0});
  const auto i1 = m.AddVertex(b, n, {1, 0});
  const auto i2 = m.AddVertex(c, n, {1, 1});
  const auto i3 = m.AddVertex(d, n, {0, 1});
  m.AddTriangle(i0, i1, i2);
  m.AddTriangle(i0, i2, i3);
}

std::shared_ptr<Mesh> Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  const Vector3 h = size * 0.5f;
  const Vector3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                        {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  AddQuad(*m, p[1], p[0], p[3], p[2]);  // -z
  AddQuad(*m, p[4], p[5], p[6], p[7]);  // +z
  AddQuad(*m, p[0], p[4], p[7], p[3]);  // -x
  AddQuad(*m, p[5], p[1], p[2], p[6]);  // +x
  AddQuad(*m, p[3], p[7], p[6], p[2]);  // +y
  AddQuad(*m, p[0], p[1], p[5], p[4]);  // -y
  return m;
}

// The profile runs from the bottom pole to the top, phi from -90 to 90 degrees. At a pole the
// radius is practically zero, so a whole row of vertices falls together and one triangle of each
// cell there has next to no area.
std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = -kPi / 2 + t * kPi;
    profile.push_back({radius * std::cos(phi), radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, t});
  }
  AddRevolution(*m, profile, segments);
  return m;
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int capRings) {
  auto m = std::make_shared<Mesh>();
  // Height counts the caps: radius 0.5 and height 2 give half = 0.5, so the straight part spans y
  // from -0.5 to 0.5 and the poles lie at -1 and 1. A height below the diameter gives 0, which
  // makes a sphere.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {  // bottom cap, pole to equator
    const float phi = -kPi / 2 + static_cast<float>(r) / static_cast<float>(capRings) * (kPi / 2);
    profile.push_back(
        {radius * std::cos(phi), -half + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, 0});
  }
  // The equator is added a second time, at +half; the gap between the two equator rows is the
  // straight side.
  for (int r = 0; r <= capRings; ++r) {  // top cap, equator to pole
    const float phi = static_cast<float>(r) / static_cast<float>(capRings) * (kPi / 2);
    profile.push_back(
        {radius * std::cos(phi), half + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}, 0});
  }
  const float total = 2 * (half + radius);
  // v follows height: with the default size, the lower equator at y = -0.5 gets (-0.5 + 0.5 + 0.5)
  // / 2 = 0.25.
  for (ProfilePoint& p : profile) p.v = total > 0 ? (p.y + half + radius) / total : 0;
  AddRevolution(*m, profile, segments);
  return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  const float h = height * 0.5f;
  AddRevolution(*m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  AddDisc(*m, radius, h, true, segments);
  AddDisc(*m, radius, -h, false, segments);
  return m;
}

std::shared_ptr<Mesh> Plane(float size, int cells) {
  auto m = std::make_shared<Mesh>();
  // At least one cell, since cells is a divisor below and a count of 0 would give no triangles.
  cells = std::max(1, cells);
  const auto cols = static_cast<std::uint32_t>(cells + 1);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells),
                  v = static_cast<float>(z) / static_cast<float>(cells);
      m->AddVertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, {0, 1, 0}, {u, v});
    }
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
      const std::uint32_t a = z * cols + x, b = a + 1, c = a + cols, d = c + 1;
      m->AddTriangle(a, c, d);
      m->AddTriangle(a, d, b);
    }
  return m;
}

std::shared_ptr<Mesh> Quad(float size) {
  auto m = std::make_shared<Mesh>();
  const float h = size * 0.5f;
  // The corners start at +x because the face looks to -z: b - a points to -x and c - a to -x and
  // +y, so their cross product points to -z.
  AddQuad(*m, {h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0});
  // Texture coordinates run left to right as the camera sees it.
  m->uvs = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  return m;
}

std::shared_ptr<Mesh> Wedge(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  const Vector3 h = size * 0.5f;
  const Vector3 b0{-h.x, -h.y, -h.z}, b1{h.x, -h.y, -h.z}, b2{h.x, -h.y, h.z}, b3{-h.x, -h.y, h.z};
  const Vector3 t2{h.x, h.y, h.z}, t3{-h.x, h.y, h.z};
  AddQuad(*m, b0, b1, b2, b3);  // bottom
  AddQuad(*m, b3, b2, t2, t3);  // back wall (+z)
  AddQuad(*m, b0, t3, t2, b1);  // slope
  AddTri(*m, b0, b3, t3);       // -x side
  AddTri(*m, b1, t2, b2);       // +x side
  return m;
}

std::shared_ptr<Mesh> ByName(const std::string& name, std::string& error) {
  auto m = MeshRecipes::Make(name);
  if (!m) {
    std::string known;
    for (const std::string& n : MeshRecipes::Names()) known += (known.empty() ? "" : ", ") + n;
    error = "no mesh \"" + name + "\" (procedural meshes: " + (known.empty() ? "none" : known) + ")";
  }
  return m;
}

}  // namespace meshes

void MeshRecipes::Add(const std::string& name, Recipe recipe) {
  // emplace leaves an existing entry alone, which is how the first recipe stays.
  if (!recipe || !Recipes().emplace(name, std::move(recipe)).second)
    Log::Error("mesh \"{}\" is registered twice or without a recipe; the first stays", name);
}

std::vector<std::string> MeshRecipes::Names() {
  std::vector<std::string> names;
  for (const auto& [name, recipe] : Recipes()) names.push_back(name);
  return names;
}

std::shared_ptr<Mesh> MeshRecipes::Make(const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) return nullptr;
  // The recipe runs anew on each call. One that returns null is reported by ByName in the same way
  // as an unknown name.
  auto m = it->second();
  if (m) m->name = name;
  return m;
}

}  // namespace sd
