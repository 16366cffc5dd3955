#include "engine/ui/SpriteAtlas.h"

#include <functional>
#include <numbers>

namespace sd {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A shape: the colour at a point of the unit square (0..1 on both axes, y up); alpha 0 outside.
using Paint = std::function<Color(Vector2)>;
using Inside = std::function<bool(Vector2)>;

Paint Fill(Inside in, Color c = Color::white()) {
  return [in = std::move(in), c](Vector2 p) { return in(p) ? c : Color::clear(); };
}

bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

Inside Polygon(std::vector<Vector2> poly) {
  return [poly = std::move(poly)](Vector2 p) { return InPolygon(poly, p); };
}
Inside Disc(Vector2 c, float r) {
  return [c, r](Vector2 p) { return glm::length(p - c) <= r; };
}
Inside Box(Vector2 lo, Vector2 hi) {
  return [lo, hi](Vector2 p) { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; };
}
Inside RoundBox(Vector2 lo, Vector2 hi, float r) {
  return [lo, hi, r](Vector2 p) {
    const Vector2 q = glm::clamp(p, lo + r, hi - r);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && glm::length(p - q) <= r;
  };
}
Inside Ring(Vector2 c, float r0, float r1) {
  return [c, r0, r1](Vector2 p) {
    const float d = glm::length(p - c);
    return d >= r0 && d <= r1;
  };
}
// A thick segment.
Inside Bar(Vector2 a, Vector2 b, float halfWidth) {
  return [a, b, halfWidth](Vector2 p) {
    const Vector2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) <= halfWidth;
  };
}
Inside Any(std::vector<Inside> parts) {
  return [parts = std::move(parts)](Vector2 p) {
    for (const Inside& s : parts)
      if (s(p)) return true;
    return false;
  };
}
Inside Minus(Inside a, Inside b) {
  return [a = std::move(a), b = std::move(b)](Vector2 p) { return a(p) && !b(p); };
}

std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points) {
  std::vector<Vector2> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}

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

Inside Arc(Vector2 c, float r0, float r1, float fromDeg, float toDeg) {
  return [c, r0, r1, fromDeg, toDeg](Vector2 p) {
    const Vector2 d = p - c;
    const float r = glm::length(d);
    float a = std::atan2(d.y, d.x) * math::kRad2Deg;
    if (a < 0) a += 360;
    return r >= r0 && r <= r1 && a >= fromDeg && a <= toDeg;
  };
}

struct Entry {
  std::string name;
  int width, height;
  Paint paint;
  float border = 0;
};

std::vector<Entry> Entries() {
  const Color gold{1.0f, 0.80f, 0.16f, 1}, rim{0.80f, 0.52f, 0.05f, 1};
  std::vector<Entry> e;
  e.push_back({"ui/white", 8, 8, Fill(Box({0, 0}, {1, 1}))});
  e.push_back({"ui/round_rect", 64, 64, Fill(RoundBox({0, 0}, {1, 1}, 0.25f)), 16});
  e.push_back({"ui/circle", 64, 64, Fill(Disc({0.5f, 0.5f}, 0.5f))});
  e.push_back({"ui/ring", 64, 64, Fill(Ring({0.5f, 0.5f}, 0.38f, 0.5f))});
  e.push_back({"ui/coin", 64, 64, [gold, rim](Vector2 p) {
                 const float d = glm::length(p - Vector2(0.5f, 0.5f));
                 if (d > 0.5f) return Color::clear();
                 if (d > 0.40f || (d > 0.28f && d < 0.32f)) return rim;
                 return gold;
               }});
  e.push_back({"ui/icon_play", 64, 64, Fill(Polygon({{0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f}}))});
  e.push_back({"ui/icon_pause", 64, 64,
               Fill(Any({Box({0.22f, 0.15f}, {0.42f, 0.85f}), Box({0.58f, 0.15f}, {0.78f, 0.85f})}))});
  e.push_back({"ui/icon_gear", 64, 64, Fill(Gear())});
  e.push_back(
      {"ui/icon_lock", 64, 64,
       Fill(Any({RoundBox({0.18f, 0.08f}, {0.82f, 0.55f}, 0.08f), Arc({0.5f, 0.55f}, 0.16f, 0.26f, 0, 180),
                 Box({0.24f, 0.5f}, {0.34f, 0.6f}), Box({0.66f, 0.5f}, {0.76f, 0.6f})}))});
  e.push_back({"ui/icon_star", 64, 64, Fill(Polygon(Star({0.5f, 0.47f}, 0.48f, 0.2f, 5)))});
  e.push_back({"ui/icon_arrow_left", 64, 64,
               Fill(Polygon({{0.1f, 0.5f},
                             {0.5f, 0.9f},
                             {0.5f, 0.65f},
                             {0.9f, 0.65f},
                             {0.9f, 0.35f},
                             {0.5f, 0.35f},
                             {0.5f, 0.1f}}))});
  e.push_back({"ui/icon_arrow_right", 64, 64,
               Fill(Polygon({{0.9f, 0.5f},
                             {0.5f, 0.1f},
                             {0.5f, 0.35f},
                             {0.1f, 0.35f},
                             {0.1f, 0.65f},
                             {0.5f, 0.65f},
                             {0.5f, 0.9f}}))});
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
  e.push_back({"ui/icon_replay", 64, 64,
               Fill(Any({Arc({0.5f, 0.5f}, 0.26f, 0.4f, 60, 360),
                         Polygon({{0.5f, 0.95f}, {0.5f, 0.6f}, {0.78f, 0.78f}})}))});
  e.push_back({"ui/icon_video", 64, 64,
               Fill(Any({RoundBox({0.08f, 0.25f}, {0.65f, 0.75f}, 0.08f),
                         Polygon({{0.68f, 0.5f}, {0.92f, 0.25f}, {0.92f, 0.75f}})}))});
  e.push_back(
      {"ui/icon_sound", 64, 64,
       Fill(Any({Box({0.1f, 0.38f}, {0.28f, 0.62f}),
                 Polygon({{0.28f, 0.38f}, {0.5f, 0.15f}, {0.5f, 0.85f}, {0.28f, 0.62f}}),
                 Arc({0.5f, 0.5f}, 0.2f, 0.27f, 0, 50), Arc({0.5f, 0.5f}, 0.2f, 0.27f, 310, 360),
                 Arc({0.5f, 0.5f}, 0.34f, 0.41f, 0, 50), Arc({0.5f, 0.5f}, 0.34f, 0.41f, 310, 360)}))});
  return e;
}

constexpr int kAtlasWidth = 512;
constexpr int kPadding = 2;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Place {
  int x, y;
};

// Draws an entry with its lower left corner at (x, y).
void Draw(const Entry& e, int x, int y, Texture& texture) {
  for (int py = 0; py < e.height; ++py) {
    for (int px = 0; px < e.width; ++px) {
      auto at01 = [&](float fx, float fy) {
        return e.paint({(static_cast<float>(px) + fx) / static_cast<float>(e.width),
                        (static_cast<float>(py) + fy) / static_cast<float>(e.height)});
      };
      // Inside or outside a shape throughout: the corners agree and one sample will do.
      const Color c0 = at01(0.5f, 0.5f);
      bool uniform = true;
      for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
        uniform = uniform && at01(fx, fy) == c0;
      Color c = c0;
      if (!uniform) {
        Color sum{0, 0, 0, 0};
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const Color k =
                at01((static_cast<float>(sx) + 0.5f) / kSamples, (static_cast<float>(sy) + 0.5f) / kSamples);
            sum = {sum.r + k.r * k.a, sum.g + k.g * k.a, sum.b + k.b * k.a, sum.a + k.a};
          }
        const float n = kSamples * kSamples;
        c = sum.a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n} : Color::clear();
      }
      texture.SetPixel(x + px, y + py, Rgba8::From(c));
    }
  }
}

}  // namespace

SpriteAtlas& SpriteAtlas::Get() {
  static SpriteAtlas atlas;
  return atlas;
}

SpriteAtlas::SpriteAtlas() {
  std::vector<Entry> entries = Entries();
  // Shelf packing in list order.
  std::vector<Place> places;
  int x = kPadding, y = kPadding, shelf = 0;
  for (const Entry& e : entries) {
    if (x + e.width + kPadding > kAtlasWidth) {
      x = kPadding;
      y += shelf + kPadding;
      shelf = 0;
    }
    places.push_back({x, y});
    x += e.width + kPadding;
    shelf = std::max(shelf, e.height);
  }
  int height = 1;
  while (height < y + shelf + kPadding) height *= 2;
  // The pixels are drawn when the atlas is first shown (or read); the layout is known now.
  texture_ = std::make_shared<Texture>(kAtlasWidth, height, [entries, places](Texture& texture) {
    for (size_t i = 0; i < entries.size(); ++i) Draw(entries[i], places[i].x, places[i].y, texture);
  });
  texture_->name = "ui/atlas";
  texture_->repeat = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Place& at = places[i];
    auto s = std::make_shared<Sprite>();
    s->name = e.name;
    s->texture = texture_;
    s->x = at.x;
    s->y = at.y;
    s->width = e.width;
    s->height = e.height;
    s->borderLeft = s->borderBottom = s->borderRight = s->borderTop = e.border;
    sprites_[e.name] = s;
  }
}

std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> n;
  for (const auto& [k, v] : sprites_) n.push_back(k);
  return n;
}

namespace {
[[maybe_unused]] const bool kLoaderInstalled = [] {
  Assets::RegisterLoader<Sprite>([](const std::string& name, std::string& error) -> std::shared_ptr<Sprite> {
    if (auto s = SpriteAtlas::Get().Find(name)) return s;
    error = "no sprite \"" + name + "\" (built-in sprites are named ui/...)";
    return nullptr;
  });
  return true;
}();
}  // namespace

}  // namespace sd
