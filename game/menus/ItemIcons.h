#pragma once
// Item icons rendered from the items themselves, in memory: a small software rasteriser draws
// the item's meshes in their materials' colours, lit from the upper left and seen from slightly
// above and to the side.
//
//   skin    the runner's body in the skin's material, wearing the skin's decoration if any
//   hat     the decoration object (its meshes and materials)
//   glass   the same
//   dance   the runner's body in a pose of the dance (arms by the name's number)
#include <memory>

#include "engine/core/Math.h"
#include "game/menus/SkinInfo.h"

namespace sd {
class GameObject;
class Mesh;
class Sprite;
class Texture;
}  // namespace sd

namespace ItemIcons {

inline constexpr int kSize = 128;

// One mesh to draw: where (in the item's own space) and in which colour.
struct Part {
  std::shared_ptr<sd::Mesh> mesh;
  glm::mat4 model{1.0f};
  sd::Color color = sd::Color::white();
};

// The parts an item's picture is made of.
std::vector<Part> PartsOf(const SkinInfo& item);
// The meshes under a template object, relative to it.
void CollectParts(const sd::GameObject& root, std::vector<Part>& out,
                  const glm::mat4& placement = glm::mat4(1.0f));
// Draws the parts fitted into a kSize × kSize picture with a transparent background.
std::shared_ptr<sd::Texture> Render(const std::vector<Part>& parts);
// The item's icon: its picture as a sprite named "icons/<id>", drawn when its pixels are first
// read.
std::shared_ptr<sd::Sprite> Draw(const SkinInfo& item);

}  // namespace ItemIcons
