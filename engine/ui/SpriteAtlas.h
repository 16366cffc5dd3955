#pragma once
// The built-in user-interface sprites, drawn by code into one atlas texture; the layout is made
// when first asked for, the pixels when the texture is first read (by the renderer). White shapes
// (tinted by the image colour) unless said otherwise:
//
//   ui/white         8 × 8 solid square
//   ui/round_rect    64 × 64, corner radius 16, nine-slice borders of 16
//   ui/circle        64 × 64 disc
//   ui/ring          64 × 64 circle outline
//   ui/coin          64 × 64 gold coin with a darker rim (coloured)
//   ui/icon_play, ui/icon_pause, ui/icon_gear, ui/icon_lock, ui/icon_star, ui/icon_arrow_left,
//   ui/icon_arrow_right, ui/icon_home, ui/icon_crown, ui/icon_hand, ui/icon_close,
//   ui/icon_check, ui/icon_replay, ui/icon_video, ui/icon_sound      all 64 × 64
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace sd {

class SpriteAtlas {
 public:
  static SpriteAtlas& Get();

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Null for an unknown name.
  std::shared_ptr<Sprite> Find(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  SpriteAtlas();
  std::shared_ptr<Texture> texture_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace sd
