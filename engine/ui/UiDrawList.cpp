/*
 * Turns the active canvases into one list of vertices, indices and batches. Build sorts the root
 * canvases, and AddCanvas walks each one's object tree through Visit, DrawGraphic and then
 * DrawImage or DrawText, which add their geometry through Quad or, for radial fills, as triangles
 * of their own. Geometry goes into the last batch, so Batch has to run first whenever texture or
 * clipping may differ; a null texture stands for the sprite atlas. The target list, the current
 * clip and a cache of label layouts are shared by these methods. Overlay drawing takes the same
 * path, but needs BeginOverlay first.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"

namespace sd {

namespace {

constexpr float kLip = 12;         // canvas units under a button's face
constexpr float kSink = 0.65f;     // of the lip, while pressed
constexpr float kShadowDrop = 7;   // canvas units
constexpr float kShadowBlur = 16;  // canvas units
constexpr float kShadowAlpha = 0.22f;
constexpr float kMaxOutline = 0.1f;  // of the font size

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool IsBuiltIn(const Sprite* s, const char* name) { return s && s->name == name; }

}  // namespace

void UiDrawBuilder::Build(UiDrawList& out) {
  ++frame_;
  out.Clear();
  std::vector<Canvas*> roots;
  for (GameObject* go : World::Get().Objects()) {
    if (!go->activeInHierarchy()) continue;
    Canvas* c = go->GetComponent<Canvas>();
    if (c && c->enabled() && c->isRootCanvas()) roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* c : roots) AddCanvas(*c, out);
  // Layouts of labels not drawn this frame are let go.
  std::erase_if(layouts_, [this](const auto& kv) { return kv.second.usedFrame + 1 < frame_; });
}

void UiDrawBuilder::AddCanvas(Canvas& canvas, UiDrawList& out) {
  out_ = &out;
  clipped_ = false;
  // Batch, Quad and Visit use the last batch, so one must exist before the walk; batches left
  // empty are removed after it.
  out.batches.push_back({static_cast<std::uint32_t>(out.indices.size()), 0, nullptr, false, {}});
  Visit(canvas.gameObject(), Placement{}, false, {});
  std::erase_if(out.batches, [](const UiBatch& b) { return b.indexCount == 0; });
  out_ = nullptr;
}

// Leaves out_ set for the OverlayBox and OverlayText calls that follow, so the list must outlive
// them. AddCanvas clears out_ when it is done, after which those calls draw nothing until this
// runs again.
void UiDrawBuilder::BeginOverlay(UiDrawList& out) {
  out_ = &out;
  clipped_ = false;
  out.batches.push_back({static_cast<std::uint32_t>(out.indices.size()), 0, nullptr, false, {}});
}

void UiDrawBuilder::OverlayBox(const Rect& r, Color c, float radius, float softness, float light) {
  if (out_) Box(r, c, radius, softness, light);
}

void UiDrawBuilder::OverlayText(const std::string& text, const Rect& r, float pixelSize, Color c,
                                TextAnchor alignment) {
  if (!out_) return;
  // One label is made on first use and refilled by each call. Its layout is cached under one
  // instance id, so a call with another text lays it out again.
  if (!scratchOwner_) {
    scratchOwner_ = std::make_unique<Text>();
    scratch_ = scratchOwner_.get();
    scratch_->wordWrap = false;
  }
  scratch_->text = text;
  scratch_->fontSize = static_cast<int>(std::lround(pixelSize));
  scratch_->alignment = alignment;
  DrawText(*scratch_, r, c, 1);
}

void UiDrawBuilder::Visit(GameObject& go, const Placement& parentPlace, bool clipped, const Rect& clip) {
  if (!go.activeInHierarchy()) return;
  Placement place = parentPlace;
  // A pressed button sinks onto its lip, with everything on it.
  for (Button* b : go.GetComponents<Button>()) {
    // At scale 1 a press moves the object and its children down 12 * 0.65 = 7.8 pixels. The loop
    // stops at the first pressed button, so two on one object do not add up.
    if (!b->isPressed()) continue;
    if (RectTransform* rt = go.GetComponent<RectTransform>())
      place.offset.y -= kLip * kSink * rt->scaleFactor() * place.scale;
    break;
  }
  // Clipping belongs to the batch, so a change has to reach Batch before this object adds its
  // quads.
  if (clipped != clipped_ || (clipped && !(clip == clip_))) {
    clipped_ = clipped;
    clip_ = clip;
    const auto keep = out_->batches.back().texture;
    Batch(keep);
  }
  Mask* mask = go.GetComponent<Mask>();
  const bool masking = mask && mask->enabled();
  for (Graphic* g : go.GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    // The mask's own graphic is clipped by the masks above it, not by its own rectangle; hiding it
    // leaves the children visible.
    if (masking && !mask->showMaskGraphic) continue;
    DrawGraphic(*g, place);
  }
  bool childClipped = clipped;
  Rect childClip = clip;
  if (masking) {
    if (RectTransform* rt = go.GetComponent<RectTransform>()) {
      const Rect r = place.Apply(rt->worldRect());
      childClip = clipped ? Intersect(clip, r) : r;
      childClipped = true;
    }
  }
  // Each visit sets the clipping it needs, so siblings after a masked subtree get theirs back.
  for (Transform* c : go.transform().children()) Visit(c->gameObject(), place, childClipped, childClip);
}

void UiDrawBuilder::DrawGraphic(Graphic& g, const Placement& place) {
  RectTransform* rt = g.rectTransform();
  if (!rt) return;
  const Rect r = place.Apply(rt->worldRect());
  if (r.width <= 0 || r.height <= 0) return;
  const float canvasScale = rt->scaleFactor() * place.scale;
  // The tint of the selectable that drives this graphic: its own object's, when it names this
  // graphic or names none.
  Color color = g.color;
  bool face = false, pressed = false;
  for (Selectable* s : g.gameObject().GetComponents<Selectable>()) {
    Graphic* target = s->targetGraphic.get();
    if (target ? target != &g : g.gameObject().GetComponent<Graphic>() != &g) continue;
    color = Mul(color, s->stateTint());
    face = dynamic_cast<Button*>(s) != nullptr;
    pressed = s->isPressed();
    break;
  }
  if (color.a <= 0.001f) return;
  if (auto* image = dynamic_cast<Image*>(&g))
    DrawImage(*image, r, color, canvasScale, face, pressed);
  else if (auto* text = dynamic_cast<Text*>(&g))
    DrawText(*text, r, color, canvasScale);
}

void UiDrawBuilder::Batch(const std::shared_ptr<const Texture>& texture) {
  UiBatch& last = out_->batches.back();
  const bool same =
      last.texture == texture && last.clipped == clipped_ && (!clipped_ || last.scissor == clip_);
  if (same) return;
  // An empty batch is turned to the new state in place; its first index is still right, since
  // nothing was added to it.
  if (last.indexCount == 0) {
    last.texture = texture;
    last.clipped = clipped_;
    last.scissor = clip_;
    return;
  }
  out_->batches.push_back({static_cast<std::uint32_t>(out_->indices.size()), 0, texture, clipped_, clip_});
}

void UiDrawBuilder::Quad(const Rect& r, Vector2 uv0, Vector2 uv1, Color c, UiShade shade,
                         const float shape[4], const float extra[4]) {
  // uv0 at the top-left corner, uv1 at the bottom-right.
  const auto base = static_cast<std::uint32_t>(out_->vertices.size());
  // Corners run counter-clockwise from the bottom left with y upward, so the lower two take uv1.y.
  // The index pattern 0 1 2, 0 2 3 below depends on this order.
  const Vector2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  const Vector2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
  for (int i = 0; i < 4; ++i) {
    UiVertex v;
    v.position = corners[i];
    v.uv = uvs[i];
    v.color[0] = Byte(c.r);
    v.color[1] = Byte(c.g);
    v.color[2] = Byte(c.b);
    v.color[3] = Byte(c.a);
    v.shape[0] = static_cast<float>(shade);
    for (int k = 1; k < 4; ++k) v.shape[k] = shape ? shape[k] : 0;
    for (int k = 0; k < 4; ++k) v.extra[k] = extra ? extra[k] : 0;
    out_->vertices.push_back(v);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_->indices.push_back(base + i);
  out_->batches.back().indexCount += 6;
}

void UiDrawBuilder::Box(const Rect& r, Color c, float radius, float softness, float light) {
  // The quad is larger than the box to leave room for the soft edge, and its texture coordinates
  // hold the offset from the box's centre in pixels. A 100 by 40 box with softness 1 grows by 2 on
  // each side to 104 by 44, with coordinates from (-52, 22) to (52, -22); a radius of 30 is cut to
  // 20.
  const float grow = softness + 1;
  const Rect q{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  const float shape[4] = {0, hw, hh, std::min({radius, hw, hh})};
  const float extra[4] = {std::max(softness, 1.0f), light, 0, 0};
  Quad(q, {-hw - grow, hh + grow}, {hw + grow, -hh - grow}, c, UiShade::Box, shape, extra);
}

void UiDrawBuilder::DrawImage(Image& image, const Rect& rIn, Color color, float canvasScale,
                              bool isButtonFace, bool pressed) {
  Rect r = rIn;
  const Sprite* sprite = image.sprite.get();
  const bool round = IsBuiltIn(sprite, "ui/round_rect"), circle = IsBuiltIn(sprite, "ui/circle");
  if (round || circle) {
    if (image.imageType == ImageType::Filled) {
      const float f = image.fillAmount();
      if (f <= 0) return;
      if (image.fillMethod == FillMethod::Horizontal) r.width *= f;
      if (image.fillMethod == FillMethod::Vertical) r.height *= f;
    }
    float radius = circle ? std::min(r.width, r.height) * 0.5f
                          : (image.imageType == ImageType::Sliced ? sprite->borderLeft * canvasScale
                                                                  : std::min(r.width, r.height) * 0.25f);
    radius = std::min(radius, 40 * canvasScale);
    // The cap of 40 units is for rounded rectangles; at scale 1 a circle 200 pixels across gets
    // its full radius of 100 back.
    if (circle) radius = std::min(r.width, r.height) * 0.5f;
    const auto keep = out_->batches.back().texture;
    Batch(keep);
    const float lip = isButtonFace ? kLip * canvasScale : 0;
    const bool opaque = color.a > 0.9f && std::min(r.width, r.height) > 40 * canvasScale;
    if (opaque) {
      Rect s = r;
      const float drop = (isButtonFace ? lip * (pressed ? 1 - kSink : 1) : 0) + kShadowDrop * canvasScale;
      s.y -= drop;
      Box(s, {0.05f, 0.08f, 0.2f, kShadowAlpha * color.a}, radius, kShadowBlur * canvasScale, 0);
    }
    if (isButtonFace) {
      Rect l = r;
      // The lip's lower edge stays still through a press. At scale 1 it lies 12 below the resting
      // face; pressed, the face has sunk 7.8 in Visit and the lip shows the remaining 4.2.
      l.y -= lip * (pressed ? 1 - kSink : 1);
      Box(l, Darker(color, 0.72f), radius, 1, 0);
    }
    Box(r, color, radius, 1, isButtonFace ? 0.1f : 0.04f);
    return;
  }

  // Any other sprite: a textured quad (plain white without a sprite).
  std::shared_ptr<const Texture> tex = sprite ? sprite->texture : nullptr;
  if (tex == SpriteAtlas::Get().texture()) tex = nullptr;
  Batch(tex);
  Vector2 lo{0, 0}, hi{1, 1};
  if (sprite && !IsBuiltIn(sprite, "ui/white")) {
    // Half a texel in from the sprite's edge, so filtering never reaches its neighbours.
    const Vector2 half = sprite->texture && sprite->texture->width() > 0
                             ? Vector2(0.5f / sprite->texture->width(), 0.5f / sprite->texture->height())
                             : Vector2(0);
    lo = sprite->uvMin() + half;
    hi = sprite->uvMax() - half;
  } else {
    // Plain colour: the middle of the white square.
    const auto white = SpriteAtlas::Get().Find("ui/white");
    const Vector2 c = (white->uvMin() + white->uvMax()) * 0.5f;
    lo = hi = c;
    // A sprite named ui/white may have brought its own texture, so the batch is switched back to
    // the atlas. If the call above opened a batch, that one is still empty and is reused.
    tex = nullptr;
    Batch(tex);
  }
  auto quad = [&](const Rect& q, Vector2 a, Vector2 b) {  // a bottom-left uv, b top-right uv
    Quad(q, {a.x, b.y}, {b.x, a.y}, color, UiShade::Sprite, nullptr, nullptr);
  };
  if (sprite && image.preserveAspect && image.imageType != ImageType::Sliced && sprite->height > 0) {
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    // Fits the sprite inside the area and centres it: a square sprite in a 200 by 100 area becomes
    // 100 wide and starts 50 further right.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    } else {
      const float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
  }
  if (sprite && image.imageType == ImageType::Sliced) {
    const float tw = static_cast<float>(sprite->texture->width()),
                th = static_cast<float>(sprite->texture->height());
    float bl = sprite->borderLeft * canvasScale, br = sprite->borderRight * canvasScale;
    float bb = sprite->borderBottom * canvasScale, bt = sprite->borderTop * canvasScale;
    // Borders too wide for the area shrink in step: 20 and 20 in a width of 30 scale by 0.75 to 15
    // each, which leaves a middle of 0 that the loop skips. The small lower limit avoids a
    // division by 0 when there are no borders.
    const float fx = std::min(1.0f, r.width / std::max(bl + br, 1e-3f)),
                fy = std::min(1.0f, r.height / std::max(bb + bt, 1e-3f));
    bl *= fx, br *= fx, bb *= fy, bt *= fy;
    const float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    const float us[4] = {lo.x, lo.x + sprite->borderLeft / tw, hi.x - sprite->borderRight / tw, hi.x};
    const float vs[4] = {lo.y, lo.y + sprite->borderBottom / th, hi.y - sprite->borderTop / th, hi.y};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi) {
        const Rect q{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
        if (q.width > 0 && q.height > 0) quad(q, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]});
      }
    return;
  }
  if (image.imageType == ImageType::Filled) {
    const float f = image.fillAmount();
    if (f <= 0) return;
    if (image.fillMethod == FillMethod::Horizontal) {
      // The texture is cut by the same share as the area, so a fill of 0.25 shows the left quarter
      // of the sprite unsqueezed.
      quad({r.x, r.y, r.width * f, r.height}, lo, {lo.x + (hi.x - lo.x) * f, hi.y});
      return;
    }
    if (image.fillMethod == FillMethod::Vertical) {
      quad({r.x, r.y, r.width, r.height * f}, lo, {hi.x, lo.y + (hi.y - lo.y) * f});
      return;
    }
    // Radial: clockwise from the top, as a fan of thin triangles.
    const int steps = std::max(2, static_cast<int>(48 * f));
    const Vector2 c = r.center(), uc = (lo + hi) * 0.5f;
    auto at = [&](float t, Vector2& p, Vector2& uv) {
      // t = 0 points straight up and t = 0.25 to the right.
      const float a = std::numbers::pi_v<float> / 2 - t * 2 * std::numbers::pi_v<float>;
      // The point on the rectangle's edge in that direction.
      const Vector2 d{std::cos(a), std::sin(a)};
      // Stretches the direction until its larger part is 1, so the halved point lies on the
      // square's edge: 45 degrees gives (0.5, 0.5), the corner.
      const float k = 1 / std::max(std::fabs(d.x), std::fabs(d.y));
      const Vector2 e = d * k * 0.5f;  // -0.5..0.5 square
      p = c + Vector2(e.x * r.width, e.y * r.height);
      uv = uc + Vector2(e.x * (hi.x - lo.x), e.y * (hi.y - lo.y));
    };
    for (int i = 0; i < steps; ++i) {
      Vector2 p0, p1, u0, u1;
      at(f * static_cast<float>(i) / steps, p0, u0);
      at(f * static_cast<float>(i + 1) / steps, p1, u1);
      const auto base = static_cast<std::uint32_t>(out_->vertices.size());
      for (auto [p, uv] : {std::pair{c, uc}, {p0, u0}, {p1, u1}}) {
        UiVertex v{};
        v.position = p;
        v.uv = uv;
        v.color[0] = Byte(color.r);
        v.color[1] = Byte(color.g);
        v.color[2] = Byte(color.b);
        v.color[3] = Byte(color.a);
        out_->vertices.push_back(v);
      }
      for (std::uint32_t k : {0u, 1u, 2u}) out_->indices.push_back(base + k);
      out_->batches.back().indexCount += 3;
    }
    return;
  }
  quad(r, lo, hi);
}

// Returns the kept layout while every input compared here is unchanged, else lays the label out
// again. The table revision is one of them because a new language changes the shown text while
// text.text, the key, stays the same. Colour and outline are left out, as DrawText applies them
// later. The reference points into the cache and must not be kept past the next Build.
const TextLayout& UiDrawBuilder::Layout(const Text& text, Vector2 box) {
  Cached& c = layouts_[text.instanceId()];
  const bool same = c.usedFrame > 0 && c.text == text.text && c.fontSize == text.fontSize &&
                    c.alignment == static_cast<int>(text.alignment) && c.wrap == text.wordWrap &&
                    c.rich == text.richText && c.style == static_cast<int>(text.fontStyle) &&
                    glm::all(glm::lessThan(glm::abs(c.box - box), Vector2(0.01f))) &&
                    c.sprites == text.sprites.size() && c.tables == TextTable::revision();
  if (!same) {
    c.tables = TextTable::revision();
    c.text = text.text;
    c.fontSize = text.fontSize;
    c.alignment = static_cast<int>(text.alignment);
    c.wrap = text.wordWrap;
    c.rich = text.richText;
    c.style = static_cast<int>(text.fontStyle);
    c.box = box;
    c.sprites = text.sprites.size();
    c.layout = LayoutText(text, box);
  }
  // A stamp of 5 lets the entry survive build 6 undrawn; build 7 drops it.
  c.usedFrame = frame_;
  return c.layout;
}

void UiDrawBuilder::DrawText(const Text& text, const Rect& r, Color color, float canvasScale) {
  const Font& font = Font::Get();
  if (!font.ok() || text.text.empty() || canvasScale <= 0) return;
  const TextLayout& layout = Layout(text, {r.width / canvasScale, r.height / canvasScale});
  const float px = static_cast<float>(text.fontSize) * canvasScale;  // pixels per em
  // Pixels of distance per unit of the distance texture (0..1).
  const float unit = 255.0f / font.distanceScale() * px / font.texelsPerEm();
  auto place = [&](const Rect& q, Vector2 shift) {
    return Rect{r.x + q.x * canvasScale + shift.x, r.y + q.y * canvasScale + shift.y, q.width * canvasScale,
                q.height * canvasScale};
  };
  // y runs upward, so the shadow falls down and slightly right: 2.52 and 0.72 pixels at 36 pixels
  // per em.
  const Vector2 drop{0.02f * px, -0.07f * px};
  const float shadowSoft = std::max(1.5f, 0.09f * px);
  // How far beyond the ink the distance field reaches, in pixels: a glyph grown further (with its
  // soft edge) would fill its whole quad.
  const float reach = 0.502f * unit;
  // Half the soft edge lies beyond the grown shape, so it is taken off the reach: with a reach of
  // 10 and a softness of 4, growth stops at 8.
  auto grown = [reach](float grow, float soft) { return std::min(grow, reach - soft * 0.5f); };
  // At size 36 and scale 1 a width of 6 is first cut to 3.6, a tenth of the em, then to what the
  // distance field allows. A negative limit becomes 0, which turns the ring off.
  const float outline =
      text.outlineColor.a > 0
          ? std::max(0.0f, grown(std::min(text.outlineWidth * canvasScale, kMaxOutline * px), 1.0f))
          : 0;
  // Each pass covers the whole label before the next one starts, so a glyph's shadow or ring
  // cannot cover its neighbour's face.
  for (int pass = 0; pass < 3; ++pass) {
    const bool shadow = pass == 0, ring = pass == 1;
    if (ring && outline <= 0) continue;
    const Color c = shadow ? Color{0.05f, 0.07f, 0.16f, 0.32f * color.a}
                    : ring ? Color{text.outlineColor.r, text.outlineColor.g, text.outlineColor.b,
                                   text.outlineColor.a * color.a}
                           : color;
    for (const TextQuad& q : layout.quads) {
      if (q.sprite) {
        if (ring) continue;
        std::shared_ptr<const Texture> tex = q.sprite->texture;
        if (tex == SpriteAtlas::Get().texture()) tex = nullptr;
        Batch(tex);
        // Inline sprites keep their own colours and take just the label's alpha; their shadow is
        // tinted like that of the glyphs.
        const Color sc = shadow ? c : Color{1, 1, 1, color.a};
        Quad(place(q.rect, shadow ? drop : Vector2(0)), q.uvTopLeft, q.uvBottomRight, sc, UiShade::Sprite,
             nullptr, nullptr);
        continue;
      }
      const auto keep = out_->batches.back().texture;
      Batch(keep);
      // The shadow spreads from the ringed shape, so the outline is added before the limit is
      // applied.
      const float grow = shadow ? grown(0.04f * px + outline, shadowSoft) : ring ? outline : 0.0f;
      const float shape[4] = {0, grow, shadow ? shadowSoft : 1.0f, unit};
      Quad(place(q.rect, shadow ? drop : Vector2(0)), q.uvTopLeft, q.uvBottomRight, c, UiShade::Glyph, shape,
           nullptr);
    }
  }
}

}  // namespace sd
