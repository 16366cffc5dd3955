/*
 * Turns a shop item into a picture without the engine's renderer. PartsOf chooses meshes,
 * placements and colours by the item's kind, taking decorations from CollectParts, and RenderInto
 * projects, fits, shades and depth-tests their triangles on the CPU. Render does this at once,
 * while Draw wraps it in a sprite whose texture is filled on demand. All parts must share one
 * space, since the fit is computed over all of them together.
 */
#include "game/menus/ItemIcons.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace ItemIcons {

namespace {

// A failed load is logged and gives null; RenderInto skips such a part, so the rest of the picture
// is still drawn.
std::shared_ptr<sd::Mesh> MeshNamed(const std::string& name) {
  std::string error;
  auto m = sd::Assets::Load<sd::Mesh>(name, error);
  if (!m) sd::Log::Error("item icons: {}", error);
  return m;
}

// Applied to a point from right to left: scale first, then the roll about z, then the move, so the
// roll turns the already scaled shape about its own origin.
glm::mat4 Place(const sd::Vector3& at, const sd::Vector3& scale, float rollDegrees = 0) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
  m = m * glm::mat4_cast(sd::math::AngleAxis(rollDegrees, {0, 0, 1}));
  return glm::scale(m, scale);
}

// The runner's body as the runner prefab builds it: a capsule 1.8 high standing on the origin.
const sd::Vector3 kBodyAt{0, 0.9f, 0};
const sd::Vector3 kBodyScale{0.6f, 0.9f, 0.6f};
// Where the runner's decoration anchor sits (the prefab's PosSkinBonus).
const sd::Vector3 kBonusAnchor{0, 0.9f, 0};

void Body(std::vector<Part>& out, const sd::Color& color) {
  out.push_back({MeshNamed("mesh/capsule"), Place(kBodyAt, kBodyScale), color});
}

// The number at the end of a dance's name ("Win3" → 3), 0 without one.
int DanceNumber(const std::string& name) {
  // Walks back over trailing digits only: for "Win3" it stops at i = 3 and converts "3", while a
  // name ending in a letter leaves i at the end and gives 0.
  size_t i = name.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  return i < name.size() ? std::stoi(name.substr(i)) : 0;
}

sd::Color MaterialColor(const std::shared_ptr<sd::Material>& m) {
  return m ? m->color : sd::Color{0.18f, 0.5f, 0.93f, 1};
}

}  // namespace

void CollectParts(const sd::GameObject& root, std::vector<Part>& out, const glm::mat4& placement) {
  // Cancels the root's own position, rotation and scale, so the parts come out relative to the
  // root wherever the template stands.
  const glm::mat4 toRoot = glm::inverse(root.transform().localToWorld());
  std::vector<const sd::GameObject*> stack{&root};
  while (!stack.empty()) {
    const sd::GameObject* g = stack.back();
    stack.pop_back();
    const auto* filter = g->GetComponent<sd::MeshFilter>();
    const auto* renderer = g->GetComponent<sd::MeshRenderer>();
    if (filter && filter->mesh && renderer) {
      const sd::Material* m = renderer->activeMaterial();
      out.push_back({filter->mesh, placement * toRoot * g->transform().localToWorld(),
                     m ? m->color : sd::Color::white()});
    }
    // An inactive child is skipped with everything below it. The root's own active flag is not
    // tested, so an inactive template still yields its parts.
    for (sd::Transform* c : g->transform().children())
      if (c->gameObject().activeSelf()) stack.push_back(&c->gameObject());
  }
}

std::vector<Part> PartsOf(const SkinInfo& item) {
  std::vector<Part> parts;
  sd::GameObject* deco = item.decoObject ? item.decoObject->get() : nullptr;
  switch (item.typeSkin) {
    case SkinType::skin:
      Body(parts, MaterialColor(item.skinMaterial));
      // Moved to the anchor to sit on the body as when worn. Hats and glasses need no such move,
      // because they are drawn alone and fitted to the picture.
      if (deco) CollectParts(*deco, parts, glm::translate(glm::mat4(1.0f), kBonusAnchor));
      break;
    case SkinType::hat:
    case SkinType::glass:
      if (deco) CollectParts(*deco, parts);
      break;
    case SkinType::dance: {
      // Arms raised further for each dance; the placeholder stands with its arms down.
      const int n = DanceNumber(item.name);
      const sd::Color gold{1, 0.78f, 0.2f, 1};
      Body(parts, gold);
      // The angle repeats every five dances: number 1 gives 40 degrees, 3 gives 90, 5 gives 140
      // and 6 gives 40 again. A negative id marks the placeholder, at 10 degrees.
      const float raise = item.id < 0 ? 10.0f : 40.0f + 25.0f * static_cast<float>((n + 4) % 5);
      auto arm = MeshNamed("mesh/capsule");
      for (float side : {-1.0f, 1.0f}) {
        const sd::Vector3 shoulder{0.32f * side, 1.35f, 0};
        // Opposite signs swing both arms outward. The shift by -1 inside the placement puts the
        // capsule's top at the shoulder, so the arm turns about its end and not its middle.
        const float roll = side * raise;
        parts.push_back({arm,
                         Place(shoulder, {0.14f, 0.35f, 0.14f}, roll) *
                             glm::translate(glm::mat4(1.0f), sd::Vector3(0, -1, 0)),
                         gold});
      }
      break;
    }
  }
  return parts;
}

namespace {

// Draws the parts into `picture`, a clear kSize × kSize texture.
void RenderInto(const std::vector<Part>& parts, sd::Texture& picture) {
  sd::Texture* tex = &picture;
  // The item's front (+z) turned towards the camera, a little to the side and seen from a little
  // above; the camera looks along +z.
  const glm::mat4 view =
      glm::mat4_cast(sd::math::Euler({12, 0, 0})) * glm::mat4_cast(sd::math::Euler({0, 152, 0}));
  struct Tri {
    sd::Vector3 a, b, c;
    sd::Color color;
  };
  std::vector<Tri> tris;
  // Starts inverted, so the first vertex sets both corners.
  sd::Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Part& p : parts) {
    if (!p.mesh) continue;
    const glm::mat4 m = view * p.model;
    std::vector<sd::Vector3> v;
    v.reserve(p.mesh->positions.size());
    for (const sd::Vector3& pos : p.mesh->positions) {
      const sd::Vector3 q = sd::Vector3(m * glm::vec4(pos, 1));
      v.push_back(q);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    const auto& idx = p.mesh->indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
      tris.push_back({v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], p.color});
  }
  // With no triangles the bounds are still inverted and no scale can be derived; the picture stays
  // clear.
  if (tris.empty()) return;
  // Fit the larger extent into the picture with a margin, centred.
  const float margin = 10;
  const sd::Vector2 extent(hi.x - lo.x, hi.y - lo.y);
  // One scale for both axes keeps the proportions: 128 - 20 leaves 108 pixels, so an item 1.8 high
  // and narrower gets 60 pixels a unit. The 1e-4 floor prevents a division by zero.
  const float scale = (kSize - 2 * margin) / std::max({extent.x, extent.y, 1e-4f});
  const sd::Vector2 centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  // Depth stays in view units, as it is only compared and never drawn.
  auto toPixel = [&](const sd::Vector3& p) {
    return sd::Vector3((p.x - centre.x) * scale + kSize / 2.0f, (p.y - centre.y) * scale + kSize / 2.0f, p.z);
  };
  std::vector<float> depth(static_cast<size_t>(kSize * kSize), std::numeric_limits<float>::max());
  const sd::Vector3 light = glm::normalize(sd::Vector3(-0.5f, 0.7f, -0.6f));
  for (const Tri& t : tris) {
    const sd::Vector3 n = glm::cross(t.b - t.a, t.c - t.a);
    // The length test also drops slivers whose normal could not be normalised reliably.
    if (n.z >= 0 || glm::length(n) < 1e-12f) continue;  // facing away from the camera
    // Brightness runs from 0.45, turned away from the light, to 1, facing it, so unlit sides stay
    // visible.
    const float shade = 0.45f + 0.55f * std::max(0.0f, glm::dot(glm::normalize(n), light));
    const sd::Rgba8 c = sd::Rgba8::From({t.color.r * shade, t.color.g * shade, t.color.b * shade, 1});
    const sd::Vector3 a = toPixel(t.a), b = toPixel(t.b), d = toPixel(t.c);
    // The triangle's bounding box, cut to the picture so that the pixel and depth indices stay in
    // range.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
    const int x1 = std::min(kSize - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
    const int y1 = std::min(kSize - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
    // Twice the signed area. Dividing the weights by it makes them positive inside the triangle
    // whichever way its corners run on screen.
    const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (std::fabs(area) < 1e-9f) continue;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
        const float w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
        const float w2 = 1 - w0 - w1;
        // A weight of zero counts as inside, so triangles that share an edge leave no gap between
        // them.
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = w0 * a.z + w1 * b.z + w2 * d.z;
        float& zb = depth[static_cast<size_t>(y * kSize + x)];
        // Smaller z is nearer the camera; at equal depth the triangle drawn first stays.
        if (z >= zb) continue;
        zb = z;
        tex->SetPixel(x, y, c);
      }
    }
  }
}

}  // namespace

std::shared_ptr<sd::Texture> Render(const std::vector<Part>& parts) {
  auto tex = std::make_shared<sd::Texture>(kSize, kSize);
  tex->repeat = false;
  RenderInto(parts, *tex);
  return tex;
}

// The parts are collected now and held by the texture's fill function, so the later drawing does
// not need the item itself.
std::shared_ptr<sd::Sprite> Draw(const SkinInfo& item) {
  auto sprite = std::make_shared<sd::Sprite>();
  sprite->name = "icons/" + std::to_string(item.id);
  // Drawn when first shown (or read): a shop that is never opened, as in a headless run, draws none.
  auto picture = std::make_shared<sd::Texture>(
      kSize, kSize, [parts = PartsOf(item)](sd::Texture& tex) { RenderInto(parts, tex); });
  picture->repeat = false;
  sprite->texture = std::move(picture);
  sprite->width = sprite->height = kSize;
  return sprite;
}

}  // namespace ItemIcons
