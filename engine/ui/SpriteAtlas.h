#pragma once
// The sprites drawn by code, packed into one atlas texture when first asked for; the pixels are
// drawn when the texture is first read (by the renderer). The engine's own are plain widget
// shapes, white (tinted by the image colour):
//
//   ui/white         8 × 8 solid square
//   ui/round_rect    64 × 64, corner radius 16, nine-slice borders of 16
//   ui/circle        64 × 64 disc
//   ui/ring          64 × 64 circle outline
//
// A program or the game adds its own with Add, usually by static registration beside the
// recipes; all are packed together (stb_rect_pack), two clear pixels around each.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteShapes.h"

namespace sd {

struct SpriteRecipe {
  std::string name;
  int width = 0, height = 0;  // pixels
  shapes::Paint paint;
  float border = 0;  // nine-slice border on every edge, in pixels
};

class SpriteAtlas {
 public:
  // A name already taken is refused with an error naming it. A sprite added after the atlas was
  // drawn makes the next Get draw it again (sprites handed out before keep the old texture).
  static void Add(SpriteRecipe recipe);
  static SpriteAtlas& Get();

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Null for an unknown name.
  std::shared_ptr<Sprite> Find(const std::string& name) const;
  std::vector<std::string> Names() const;

  explicit SpriteAtlas(const std::vector<SpriteRecipe>& recipes);

 private:
  std::shared_ptr<Texture> texture_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace sd
