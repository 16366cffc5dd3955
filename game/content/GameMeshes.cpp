// The game's meshes, made by code and registered by name:
//   "mesh/crown"    a five-pointed crown 1 across and 0.88 high (to the balls on its points), on y = 0
//                   (the race leader wears it)
#include <cmath>
#include <numbers>

#include "engine/render/Mesh.h"

namespace sd {

namespace {

using meshes::AddQuad;

constexpr float kPi = std::numbers::pi_v<float>;

std::shared_ptr<Mesh> Crown(int points = 5) {
  auto m = std::make_shared<Mesh>();
  points = std::max(3, points);
  const int n = points * 2;  // a tip and a dip per point
  const float rOut = 0.5f, rIn = 0.4f, band = 0.38f, tip = 0.8f, dip = 0.5f;
  // Outer and inner walls: a ring of columns whose top edge rises to a tip at every other column.
  auto top = [&](int i) { return i % 2 == 0 ? tip : dip; };
  for (int wall = 0; wall < 2; ++wall) {
    const float r = wall == 0 ? rOut : rIn;
    for (int i = 0; i < n; ++i) {
      const float a0 = static_cast<float>(i) / static_cast<float>(n) * 2 * kPi;
      const float a1 = static_cast<float>(i + 1) / static_cast<float>(n) * 2 * kPi;
      const Vector3 b0{r * std::cos(a0), 0, r * std::sin(a0)}, b1{r * std::cos(a1), 0, r * std::sin(a1)};
      const Vector3 m0{b0.x, band, b0.z}, m1{b1.x, band, b1.z};
      const Vector3 t0{b0.x, top(i), b0.z}, t1{b1.x, top(i + 1), b1.z};
      if (wall == 0) {
        AddQuad(*m, b1, b0, m0, m1);
        AddQuad(*m, m1, m0, t0, t1);
      } else {
        AddQuad(*m, b0, b1, m1, m0);
        AddQuad(*m, m0, m1, t1, t0);
      }
    }
  }
  // The rim between the walls at the bottom, and a ball on every tip.
  for (int i = 0; i < n; ++i) {
    const float a0 = static_cast<float>(i) / static_cast<float>(n) * 2 * kPi;
    const float a1 = static_cast<float>(i + 1) / static_cast<float>(n) * 2 * kPi;
    const Vector3 o0{rOut * std::cos(a0), 0, rOut * std::sin(a0)},
        o1{rOut * std::cos(a1), 0, rOut * std::sin(a1)};
    const Vector3 i0{rIn * std::cos(a0), 0, rIn * std::sin(a0)},
        i1{rIn * std::cos(a1), 0, rIn * std::sin(a1)};
    AddQuad(*m, o0, o1, i1, i0);
  }
  auto ball = meshes::Sphere(0.06f, 10, 6);
  for (int i = 0; i < n; i += 2) {
    const float a = static_cast<float>(i) / static_cast<float>(n) * 2 * kPi;
    const Vector3 c{0.42f * std::cos(a), tip + 0.02f, 0.42f * std::sin(a)};
    const auto base = static_cast<std::uint32_t>(m->positions.size());
    for (size_t v = 0; v < ball->positions.size(); ++v)
      m->AddVertex(ball->positions[v] + c, ball->normals[v], ball->uvs[v]);
    for (size_t k = 0; k + 2 < ball->indices.size(); k += 3)
      m->AddTriangle(base + ball->indices[k], base + ball->indices[k + 1], base + ball->indices[k + 2]);
  }
  return m;
}

[[maybe_unused]] const bool registered = [] {
  MeshRecipes::Add("mesh/crown", [] { return Crown(); });
  return true;
}();

}  // namespace

}  // namespace sd
