/*
 * Turns one snapshot of the advert on screen into boxes and texts in the frame's overlay list,
 * between BeginOverlay and EndOverlay. Drawing runs from back to front: backdrop, card, caption,
 * then a progress bar for a rewarded advert or the close control for an interstitial. The card is
 * sized in phone widths, while the caption and the control sit at fractions of the window.
 */
#include "engine/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/TextTable.h"

namespace sd::ads {

void DrawAdOverlay(const Overlay& o, double duration, UiDrawBuilder& b, UiDrawList& out, int width,
                   int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // A 1920 by 1080 window gives min(1920, 607.5) = 607.5, a 1080 by 1920 one gives 1080, so the
  // square card fits both.
  const float u = std::min(w, h * 9 / 16);  // one phone-screen's width, whatever the window's shape
  b.BeginOverlay(out);
  // The screen behind it goes dark.
  b.OverlayBox({0, 0, w, h}, {0.05f, 0.06f, 0.12f, 0.94f}, 0);

  // The stand-in advertisement: a bright card in the middle.
  const Rect card{(w - 0.84f * u) / 2, h * 0.5f - 0.42f * u, 0.84f * u, 0.84f * u};
  b.OverlayBox({card.x, card.y - 0.02f * u, card.width, card.height}, {0, 0, 0, 0.35f}, 0.06f * u, 0.04f * u);
  b.OverlayBox(card, {0.26f, 0.56f, 0.98f, 1}, 0.06f * u, 1, 0.18f);
  b.OverlayBox({card.x + 0.06f * u, card.y + 0.06f * u, card.width - 0.12f * u, 0.2f * u}, {1, 0.8f, 0.2f, 1},
               0.1f * u, 1, 0.2f);
  const bool rewarded = o.kind == AdKind::Rewarded;
  b.OverlayText(Tr(rewarded ? "WATCH & WIN" : "PLAY MORE"),
                {card.x, card.y + 0.06f * u, card.width, 0.2f * u}, 0.075f * u, {0.35f, 0.2f, 0.05f, 1});
  b.OverlayText(Tr("Your advert here"), {card.x, card.yMax() - 0.36f * u, card.width, 0.2f * u}, 0.08f * u,
                {1, 1, 1, 1});
  b.OverlayText(o.unitId, {card.x, card.yMax() - 0.5f * u, card.width, 0.1f * u}, 0.04f * u,
                {0.85f, 0.92f, 1, 0.9f});

  // The caption, top left, on a pill.
  const float closeLeft = o.kind == AdKind::Rewarded ? w : o.closeButton.x * w;
  // An interstitial's pill ends short of the control: with closeButton.x at 0.84 it spans 0.04 to
  // 0.81 of the width. A rewarded advert has no control, so its pill runs on to 0.97.
  const Rect pill{0.04f * w, h - 0.1f * h, std::max(0.2f * w, closeLeft - 0.07f * w), 0.06f * h};
  b.OverlayBox(pill, {1, 1, 1, 0.16f}, pill.height / 2);
  b.OverlayText(o.caption, {pill.x + 0.03f * u, pill.y, pill.width - 0.06f * u, pill.height},
                std::min(0.04f * u, pill.height * 0.5f), {1, 1, 1, 1}, TextAnchor::MiddleLeft);

  if (rewarded) {
    // How much of the video has played.
    const float total = static_cast<float>(std::max(duration, 1e-3));
    const float played = std::clamp(static_cast<float>(o.elapsed) / total, 0.0f, 1.0f);
    const Rect bar{card.x, card.y - 0.1f * u, card.width, 0.035f * u};
    b.OverlayBox(bar, {1, 1, 1, 0.2f}, bar.height / 2);
    // The fill is at least as wide as it is high, to keep its round ends; at zero nothing is
    // drawn.
    if (played > 0)
      b.OverlayBox({bar.x, bar.y, std::max(bar.height, bar.width * played), bar.height}, {1, 0.82f, 0.2f, 1},
                   bar.height / 2);
  } else {
    // The close control: dim with its countdown until it works.
    const Rect c{o.closeButton.x * w, o.closeButton.y * h, o.closeButton.width * w, o.closeButton.height * h};
    const float side = std::min(c.width, c.height);
    // The largest disc that fits, centred in the control's rectangle.
    const Rect disc{c.x + (c.width - side) / 2, c.y + (c.height - side) / 2, side, side};
    b.OverlayBox(disc, o.closable ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0.25f}, side / 2, 1, 0.1f);
    // Rounded up, so 2.1 seconds left reads 3.
    const std::string mark =
        o.closable ? "\xC3\x97" : std::to_string(static_cast<int>(std::ceil(std::max(o.closableIn, 0.0))));
    b.OverlayText(mark, disc, side * 0.6f, o.closable ? Color{0.1f, 0.12f, 0.2f, 1} : Color{1, 1, 1, 0.9f});
  }
  b.EndOverlay();
}

}  // namespace sd::ads
