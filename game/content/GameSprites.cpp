// The game's sprites, drawn by code into the engine's atlas (64 × 64 each):
//   ui/coin          gold coin with a darker rim (coloured), also the rich texts' sprite 0
//   ui/icon_play, ui/icon_pause, ui/icon_gear, ui/icon_lock, ui/icon_star, ui/icon_arrow_left,
//   ui/icon_arrow_right, ui/icon_home, ui/icon_crown, ui/icon_hand, ui/icon_close,
//   ui/icon_check, ui/icon_replay, ui/icon_video, ui/icon_sound      white, tinted by the image
//   ui/level_locked  96 x 96, a locked level's tile: a see-through face with a dark lock in its
//                    top right corner, both tinted by the level button's colour
#include <cmath>

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"

namespace sd {

namespace {

using namespace shapes;

// Tests a point by its angle and distance from the centre. The cosine of eight times the angle
// peaks eight times a turn, giving eight teeth, the first pointing right. The 0.2 threshold makes
// each tooth about 20 of its 45 degrees wide, slightly narrower than the gap.
Inside Gear() {
  return [](Vector2 p) {
    const Vector2 d = p - Vector2(0.5f, 0.5f);
    const float r = glm::length(d);
    if (r < 0.14f) return false;  // the hole
    const float a = std::atan2(d.y, d.x);
    const float tooth = std::cos(a * 8) > 0.2f ? 0.46f : 0.36f;
    return r <= tooth;
  };
}

// The shackle is the upper half of a ring that ends level with the body's top at 0.55. The two
// small boxes carry its legs from 0.6 down to 0.5, inside the body, so no seam shows.
Inside Lock() {
  return Any({RoundBox({0.18f, 0.08f}, {0.82f, 0.55f}, 0.08f), Arc({0.5f, 0.55f}, 0.16f, 0.26f, 0, 180),
              Box({0.24f, 0.5f}, {0.34f, 0.6f}), Box({0.66f, 0.5f}, {0.76f, 0.6f})});
}

// The shapes are captured by value because the returned function outlives this call's locals.
Paint LockedTile() {
  const Inside tile = RoundBox({0.02f, 0.02f}, {0.98f, 0.98f}, 0.2f), lock = Lock();
  const Vector2 lockAt{0.66f, 0.66f};
  const float lockSize = 0.28f;
  return [tile, lock, lockAt, lockSize](Vector2 p) {
    // Maps the tile's point into the lock's own unit square, whose lower left corner is at 0.66
    // and whose side is 0.28. The point (0.8, 0.8) becomes (0.5, 0.5), inside the lock's body, so
    // it is painted dark. The lock is tested before the tile, or the see-through face would cover
    // it.
    const Vector2 q = (p - lockAt) / lockSize;
    if (q.x >= 0 && q.y >= 0 && q.x <= 1 && q.y <= 1 && lock(q)) return Color{0.22f, 0.22f, 0.22f, 1};
    return tile(p) ? Color{1, 1, 1, 0.4f} : Color::clear();
  };
}

// Shapes are given in a unit square with y upwards, so a sprite's pixel size changes its
// resolution and not its layout.
std::vector<SpriteRecipe> Sprites() {
  const Color gold{1.0f, 0.80f, 0.16f, 1}, rim{0.80f, 0.52f, 0.05f, 1};
  std::vector<SpriteRecipe> e;
  e.push_back({"ui/coin", 64, 64, [gold, rim](Vector2 p) {
                 const float d = glm::length(p - Vector2(0.5f, 0.5f));
                 if (d > 0.5f) return Color::clear();
                 // Distance from the centre picks the colour: 0.45 is the outer rim, 0.35 gold,
                 // 0.30 the thin inner ring, and 0.1 gold again.
                 if (d > 0.40f || (d > 0.28f && d < 0.32f)) return rim;
                 return gold;
               }});
  e.push_back({"ui/icon_play", 64, 64, Fill(Polygon({{0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f}}))});
  e.push_back({"ui/icon_pause", 64, 64,
               Fill(Any({Box({0.22f, 0.15f}, {0.42f, 0.85f}), Box({0.58f, 0.15f}, {0.78f, 0.85f})}))});
  e.push_back({"ui/icon_gear", 64, 64, Fill(Gear())});
  e.push_back({"ui/icon_lock", 64, 64, Fill(Lock())});
  e.push_back({"ui/icon_star", 64, 64, Fill(Polygon(Star({0.5f, 0.47f}, 0.48f, 0.2f, 5)))});
  e.push_back({"ui/icon_arrow_left", 64, 64,
               Fill(Polygon({{0.1f, 0.5f},
                             {0.5f, 0.9f},
                             {0.5f, 0.65f},
                             {0.9f, 0.65f},
                             {0.9f, 0.35f},
                             {0.5f, 0.35f},
                             {0.5f, 0.1f}}))});
  // This is the left arrow given a half turn: each point (x, y) becomes (1 - x, 1 - y). Change
  // both lists together to keep the pair matching.
  e.push_back({"ui/icon_arrow_right", 64, 64,
               Fill(Polygon({{0.9f, 0.5f},
                             {0.5f, 0.1f},
                             {0.5f, 0.35f},
                             {0.1f, 0.35f},
                             {0.1f, 0.65f},
                             {0.5f, 0.65f},
                             {0.5f, 0.9f}}))});
  // The door is cut after roof and walls are joined, and starts at the walls' lower edge, so it is
  // open at the bottom.
  e.push_back({"ui/icon_home", 64, 64,
               Fill(Minus(Any({Polygon({{0.05f, 0.5f}, {0.5f, 0.92f}, {0.95f, 0.5f}}),
                               Box({0.18f, 0.08f}, {0.82f, 0.52f})}),
                          Box({0.42f, 0.08f}, {0.58f, 0.32f})))});
  e.push_back(
      {"ui/icon_crown", 64, 64,
       Fill(Any({Polygon({{0.1f, 0.2f},
                          {0.1f, 0.75f},
                          {0.3f, 0.5f},
                          {0.5f, 0.85f},
                          {0.7f, 0.5f},
                          {0.9f, 0.75f},
                          {0.9f, 0.2f}}),
                 Disc({0.1f, 0.78f}, 0.07f), Disc({0.5f, 0.88f}, 0.07f), Disc({0.9f, 0.78f}, 0.07f)}))});
  // The fingers and thumb start inside the palm, so the parts merge into one outline; the long bar
  // is the pointing finger.
  e.push_back(
      {"ui/icon_hand", 64, 64,
       Fill(Any({RoundBox({0.25f, 0.05f}, {0.8f, 0.5f}, 0.12f), Bar({0.38f, 0.45f}, {0.38f, 0.92f}, 0.08f),
                 Bar({0.52f, 0.45f}, {0.52f, 0.6f}, 0.07f), Bar({0.65f, 0.45f}, {0.65f, 0.58f}, 0.07f),
                 Bar({0.27f, 0.3f}, {0.15f, 0.45f}, 0.07f)}))});
  e.push_back({"ui/icon_close", 64, 64,
               Fill(Any({Bar({0.2f, 0.2f}, {0.8f, 0.8f}, 0.09f), Bar({0.2f, 0.8f}, {0.8f, 0.2f}, 0.09f)}))});
  e.push_back(
      {"ui/icon_check", 64, 64,
       Fill(Any({Bar({0.15f, 0.5f}, {0.4f, 0.22f}, 0.09f), Bar({0.4f, 0.22f}, {0.88f, 0.78f}, 0.09f)}))});
  // The ring is open from 0 to 60 degrees, counted anticlockwise from the right. The arrowhead
  // sits over the end at 60 and points into the gap, so the turn reads as clockwise.
  e.push_back({"ui/icon_replay", 64, 64,
               Fill(Any({Arc({0.5f, 0.5f}, 0.26f, 0.4f, 60, 360),
                         Polygon({{0.5f, 0.95f}, {0.5f, 0.6f}, {0.78f, 0.78f}})}))});
  e.push_back({"ui/icon_video", 64, 64,
               Fill(Any({RoundBox({0.08f, 0.25f}, {0.65f, 0.75f}, 0.08f),
                         Polygon({{0.68f, 0.5f}, {0.92f, 0.25f}, {0.92f, 0.75f}})}))});
  // Each sound wave faces right and so crosses angle 0, which is why it is made of two arcs, 310
  // to 360 and 0 to 50.
  e.push_back(
      {"ui/icon_sound", 64, 64,
       Fill(Any({Box({0.1f, 0.38f}, {0.28f, 0.62f}),
                 Polygon({{0.28f, 0.38f}, {0.5f, 0.15f}, {0.5f, 0.85f}, {0.28f, 0.62f}}),
                 Arc({0.5f, 0.5f}, 0.2f, 0.27f, 0, 50), Arc({0.5f, 0.5f}, 0.2f, 0.27f, 310, 360),
                 Arc({0.5f, 0.5f}, 0.34f, 0.41f, 0, 50), Arc({0.5f, 0.5f}, 0.34f, 0.41f, 310, 360)}))});
  e.push_back({"ui/level_locked", 96, 96, LockedTile()});
  return e;
}

// Runs during static initialisation for its side effects; the flag only gives the code a place to
// run. The loop variable is a non-const reference so that each recipe can be moved into the atlas.
// The coin must stay first in the default list to remain sprite 0 in rich text.
[[maybe_unused]] const bool registered = [] {
  for (SpriteRecipe& s : Sprites()) SpriteAtlas::Add(std::move(s));
  Text::SetDefaultSprites({"ui/coin"});
  return true;
}();

}  // namespace

}  // namespace sd
