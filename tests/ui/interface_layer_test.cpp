// The frame's interface layer: the canvases into the interface list, then every installed overlay
// into the overlay list at the size of the picture the backend draws, and the backend handed the
// whole frame.
#include "UiFixture.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceLayer.h"
#include "engine/ui/UiOverlay.h"

namespace sd::test {
namespace {

// Draws what it is given, keeping what it saw.
class RecordingBackend : public RenderBackend {
 public:
  FrameSize targetSize() const override { return {300, 200}; }
  void Draw(const sd::Frame& frame) override {
    ++draws;
    interfaceQuads = frame.interface.indices.size() / 6;
    overlayVertices = frame.overlays.vertices;
  }
  int draws = 0;
  size_t interfaceQuads = 0;
  std::vector<UiVertex> overlayVertices;
};

// A system that covers the whole picture while `showing`.
class Curtain : public System, public UiOverlay {
 public:
  static constexpr std::string_view kName = "curtain";
  void DrawOverlay(UiDrawBuilder& builder, UiDrawList& out, int width, int height) const override {
    if (!showing) return;
    builder.BeginOverlay(out);
    builder.OverlayBox({0, 0, static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, 1}, 0);
    builder.EndOverlay();
  }
  bool showing = true;
};

class InterfaceLayerTest : public UiFixture {};

TEST_F(InterfaceLayerTest, TheInterfaceLayerListsTheCanvasesThenTheOverlaysAtTheBackendsSize) {
  auto backend = std::make_unique<RecordingBackend>();
  RecordingBackend* drawn = backend.get();
  auto& render = World::Get().Install<RenderSystem>({{Phase::Render, 0}}, std::move(backend));
  render.AddLayer(std::make_unique<InterfaceLayer>());
  Curtain& curtain = World::Get().Install<Curtain>({});
  Widget("A", canvas, {0, 0}, {100, 100});
  Widget("B", canvas, {200, 0}, {100, 100});

  World::Get().Render();
  ASSERT_EQ(drawn->draws, 1);
  EXPECT_EQ(render.frame().size.width, 300);
  const size_t widgets = drawn->interfaceQuads;
  EXPECT_GE(widgets, 2u);
  ASSERT_FALSE(drawn->overlayVertices.empty());
  Vector2 lo(1e9f), hi(-1e9f);
  for (const UiVertex& v : drawn->overlayVertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // The box covers the picture the backend draws (a soft edge may spill a little past it).
  EXPECT_LE(lo.x, 0);
  EXPECT_LE(lo.y, 0);
  EXPECT_GE(hi.x, 300);
  EXPECT_GE(hi.y, 200);
  EXPECT_LT(hi.x, 320);
  EXPECT_LT(hi.y, 220);

  // Once the overlay has nothing to show, the next frame has no overlay left from the last.
  curtain.showing = false;
  World::Get().Render();
  EXPECT_EQ(drawn->draws, 2);
  EXPECT_TRUE(drawn->overlayVertices.empty());
  EXPECT_EQ(drawn->interfaceQuads, widgets);  // the curtain was never part of the interface
}

}  // namespace
}  // namespace sd::test
