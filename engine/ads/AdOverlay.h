#pragma once
// How an advert on screen looks: it covers the whole picture, with its caption, a stand-in
// advertisement, the close control where the advert system says it is (working or counting down)
// and, for a rewarded video, how much of it has played. Drawn over the interface, into the frame's
// overlay list, by the advert system (a UiOverlay) when the frame's interface layer asks.
#include "engine/ads/AdsSystem.h"
#include "engine/ui/UiDrawList.h"

namespace sd::ads {

void DrawAdOverlay(const Overlay& overlay, double duration, UiDrawBuilder& builder, UiDrawList& out,
                   int width, int height);

}  // namespace sd::ads
