#pragma once
// Builds what the user interface looks like this frame (UiDrawList, engine/render/InterfaceList.h):
// every canvas (in sort order), every active object in hierarchy order, every enabled graphic.
//
// The house look, drawn here rather than in textures so it is crisp at every size:
//   - images of the built-in "ui/round_rect" and "ui/circle" sprites are exact rounded shapes
//     with a soft drop shadow when opaque; a button's face sits on a darker lip and sinks onto it
//     while pressed (its children go down with it), and the button's colour tint is applied;
//   - text is drawn from the distance-field font with a soft shadow under it;
//   - masks clip their children to their rectangle (a scissor rectangle per batch).
#include <memory>
#include <unordered_map>

#include "engine/core/Rect.h"
#include "engine/render/InterfaceList.h"
#include "engine/ui/TextLayout.h"

namespace sd {

class Canvas;
class GameObject;
class Graphic;
class Image;

class UiDrawBuilder {
 public:
  // Fills `out` from the live world.
  void Build(UiDrawList& out);
  // Draws one canvas tree (and the canvases nested in it) into `out`.
  void AddCanvas(Canvas& canvas, UiDrawList& out);

  // Drawing by code over whatever `out` holds already (an advert's overlay), in pixels: call the
  // shapes between BeginOverlay and EndOverlay.
  void BeginOverlay(UiDrawList& out);
  // A rounded box; a large softness blurs it into a shadow, light brightens its top.
  void OverlayBox(const Rect& r, Color c, float radius, float softness = 1, float light = 0);
  void OverlayText(const std::string& text, const Rect& r, float pixelSize, Color c,
                   TextAnchor alignment = TextAnchor::MiddleCenter);
  void EndOverlay() { out_ = nullptr; }

 private:
  struct Placement {
    // Screen position = pivot + (p - pivot) * scale + offset.
    Vector2 pivot{0, 0};
    float scale = 1;
    Vector2 offset{0, 0};
    Vector2 Apply(Vector2 p) const { return pivot + (p - pivot) * scale + offset; }
    Rect Apply(const Rect& r) const {
      const Vector2 a = Apply(r.min()), b = Apply(r.max());
      return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
  };
  void Visit(GameObject& go, const Placement& place, bool clipped, const Rect& clip);
  void DrawGraphic(Graphic& g, const Placement& place);
  void DrawImage(Image& image, const Rect& r, Color color, float canvasScale, bool isButtonFace,
                 bool pressed);
  void DrawText(const class Text& text, const Rect& r, Color color, float placeScale);
  void Batch(const std::shared_ptr<const Texture>& texture);
  void Quad(const Rect& r, Vector2 uv0, Vector2 uv1, Color c, UiShade shade, const float shape[4],
            const float extra[4]);
  void Box(const Rect& r, Color c, float radius, float softness, float light);
  const TextLayout& Layout(const class Text& text, Vector2 box);

  UiDrawList* out_ = nullptr;
  bool clipped_ = false;
  Rect clip_;
  struct Cached {
    std::string text;
    int fontSize;
    int alignment;
    bool wrap, rich;
    int style;
    Vector2 box;
    size_t sprites;
    std::uint64_t tables;  // the display-text tables' revision it was laid out with
    TextLayout layout;
    long long usedFrame;
  };
  std::unordered_map<std::uint64_t, Cached> layouts_;
  long long frame_ = 0;
  Text* scratch_ = nullptr;  // the label OverlayText lays out
  std::unique_ptr<Text> scratchOwner_;
};

}  // namespace sd
