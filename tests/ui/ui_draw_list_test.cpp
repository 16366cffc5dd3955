#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"

namespace sd::test {
namespace {

class UiDrawListTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Screen::SetSize(1080, 1920);
  }
  const UiDrawList& Build() {
    builder.Build(list);
    return list;
  }
  // The pixel bounds of the vertices the builder made for the quads [first, first + count).
  Rect Bounds(size_t firstVertex, size_t count) const {
    Vector2 lo(1e9f), hi(-1e9f);
    for (size_t i = firstVertex; i < firstVertex + count; ++i) {
      lo = glm::min(lo, list.vertices[i].position);
      hi = glm::max(hi, list.vertices[i].position);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  // Index of the first vertex of the last quad whose shade and colour alpha match.
  size_t Last(UiShade shade) const {
    size_t at = list.vertices.size();
    for (size_t i = 0; i < list.vertices.size(); i += 4)
      if (static_cast<int>(list.vertices[i].shape[0]) == static_cast<int>(shade) &&
          list.vertices[i].color[3] == 255)
        at = i;
    return at;
  }

  UiDrawBuilder builder;
  UiDrawList list;
};

TEST_F(UiDrawListTest, MasksClipTheirChildrenAndNothingElse) {
  GameObject* view = Widget("View", canvas, {100, 100}, {400, 300});
  view->AddComponent<Mask>();
  Widget("Inside", view, {0, 0}, {2000, 2000});  // spills over; the mask cuts it
  Widget("After", canvas, {0, 0}, {50, 50});
  GameObject* hidden = Widget("Hidden", canvas, {0, 0}, {50, 50});
  hidden->SetActive(false);
  GameObject* off = Widget("Off", canvas, {0, 0}, {50, 50});
  off->GetComponent<Image>()->setEnabled(false);

  const UiDrawList& l = Build();
  ASSERT_EQ(l.batches.size(), 3u);
  EXPECT_FALSE(l.batches[0].clipped);  // the mask's own image
  EXPECT_TRUE(l.batches[1].clipped);   // its child
  EXPECT_EQ(l.batches[1].scissor, (Rect{100, 100, 400, 300}));
  EXPECT_FALSE(l.batches[2].clipped);   // the sibling after it
  EXPECT_EQ(l.indices.size(), 3u * 6);  // three quads: hidden and disabled ones are left out

  // A mask that hides its own graphic still clips.
  view->GetComponent<Mask>()->showMaskGraphic = false;
  EXPECT_EQ(Build().indices.size(), 2u * 6);
  // Nested masks clip to the overlap.
  GameObject* inner = Widget("Inner", view, {300, 200}, {400, 400});
  inner->AddComponent<Mask>();
  Widget("Deep", inner, {0, 0}, {10, 10});
  Build();
  EXPECT_TRUE(std::any_of(list.batches.begin(), list.batches.end(), [](const UiBatch& b) {
    return b.clipped && b.scissor == Rect{400, 300, 100, 100};
  }));
}

TEST_F(UiDrawListTest, CanvasesDrawInSortOrder) {
  GameObject* top = MakeCanvas("Top", 5);
  Widget("OnTop", top, {0, 0}, {10, 10})->GetComponent<Image>()->color = {1, 0, 0, 1};
  Widget("Below", canvas, {0, 0}, {10, 10})->GetComponent<Image>()->color = {0, 0, 1, 1};
  const UiDrawList& l = Build();
  ASSERT_EQ(l.vertices.size(), 8u);
  EXPECT_EQ(l.vertices[0].color[2], 255);  // blue first
  EXPECT_EQ(l.vertices[4].color[0], 255);  // red over it
}

TEST_F(UiDrawListTest, APressedButtonTintsAndSinksWithItsLabel) {
  GameObject* btn = Widget("Button", canvas, {300, 300}, {400, 160});
  auto* image = btn->GetComponent<Image>();
  std::string error;
  image->sprite = Assets::Load<Sprite>("ui/round_rect", error);
  image->color = {1, 0.5f, 0, 1};
  btn->AddComponent<Button>();
  GameObject* label = Widget("Label", btn, {0, 0}, {400, 160}, false);
  label->AddComponent<Text>()->text = "PLAY";

  auto faceAndLabel = [&] {
    Build();
    const size_t face = Last(UiShade::Box);
    size_t glyph = list.vertices.size();
    for (size_t i = 0; i < list.vertices.size(); i += 4)
      if (static_cast<int>(list.vertices[i].shape[0]) == 1 && list.vertices[i].color[3] == 255) {
        glyph = i;
        break;
      }
    EXPECT_LT(face, list.vertices.size());
    EXPECT_LT(glyph, list.vertices.size());
    return std::pair{face, glyph};
  };
  auto [face, glyph] = faceAndLabel();
  const Rect upFace = Bounds(face, 4), upGlyph = Bounds(glyph, 4);
  const std::uint8_t upGreen = list.vertices[face].color[1];

  Down({500, 380});
  ASSERT_TRUE(btn->GetComponent<Button>()->isPressed());
  std::tie(face, glyph) = faceAndLabel();
  EXPECT_LT(Bounds(face, 4).y, upFace.y - 1);
  EXPECT_NEAR(Bounds(glyph, 4).y - upGlyph.y, Bounds(face, 4).y - upFace.y, 1e-3);  // the label goes with it
  EXPECT_LT(list.vertices[face].color[1], upGreen);                                 // darker while pressed

  Up({500, 380});
  std::tie(face, glyph) = faceAndLabel();
  EXPECT_NEAR(Bounds(face, 4).y, upFace.y, 1e-3);
}

TEST_F(UiDrawListTest, AnOutlineIsARingOfGrownGlyphsBetweenTheShadowAndTheText) {
  GameObject* go = Widget("Title", canvas, {100, 100}, {800, 200}, false);
  auto* label = go->AddComponent<Text>();
  label->text = "GO";
  label->fontSize = 100;
  label->color = {1, 0.85f, 0.2f, 1};
  auto glyphs = [&] {
    Build();
    std::vector<size_t> at;
    for (size_t i = 0; i < list.vertices.size(); i += 4)
      if (static_cast<int>(list.vertices[i].shape[0]) == static_cast<int>(UiShade::Glyph)) at.push_back(i);
    return at;
  };
  ASSERT_EQ(glyphs().size(), 4u) << "shadow and text, two letters each";

  label->outlineColor = {0.1f, 0.1f, 0.3f, 1};
  label->outlineWidth = 6;
  const std::vector<size_t> at = glyphs();
  ASSERT_EQ(at.size(), 6u);
  for (size_t k : {at[2], at[3]}) {  // after the shadow, before the text
    EXPECT_EQ(list.vertices[k].color[2], 77);
    EXPECT_EQ(list.vertices[k].color[3], 255);
    EXPECT_FLOAT_EQ(list.vertices[k].shape[1], 6);  // grown by the width, in pixels
  }
  EXPECT_EQ(list.vertices[at[4]].color[0], 255);  // the text on top
  EXPECT_FLOAT_EQ(list.vertices[at[4]].shape[1], 0);
  EXPECT_GT(list.vertices[at[0]].shape[1], 6) << "the shadow lies under the ring as well";

  // Wider than the glyphs' distance field reaches: held at a tenth of the font size.
  label->outlineWidth = 40;
  EXPECT_FLOAT_EQ(list.vertices[glyphs()[2]].shape[1], 10);
  // A clear colour draws no ring.
  label->outlineColor.a = 0;
  EXPECT_EQ(glyphs().size(), 4u);
}

TEST_F(UiDrawListTest, FilledImagesShowTheirFillAndPlainImagesUseTheWhiteSquare) {
  GameObject* bar = Widget("Bar", canvas, {0, 0}, {800, 40});
  auto* image = bar->GetComponent<Image>();
  std::string error;
  image->sprite = Assets::Load<Sprite>("ui/icon_star", error);
  image->imageType = ImageType::Filled;
  image->setFillAmount(0.25f);
  Build();
  ASSERT_EQ(list.vertices.size(), 4u);
  EXPECT_NEAR(Bounds(0, 4).width, 200, 1e-3);
  image->setFillAmount(0);
  EXPECT_TRUE(Build().vertices.empty());
  // Radial: a fan that stops a quarter of the way round from the top.
  image->fillMethod = FillMethod::Radial360;
  image->setFillAmount(0.25f);
  Build();
  ASSERT_FALSE(list.vertices.empty());
  const Rect fan = Bounds(0, list.vertices.size());
  EXPECT_NEAR(fan.x, 400, 1e-2);  // nothing left of the centre
  EXPECT_NEAR(fan.yMax(), 40, 1e-2);
  // Without a sprite: the colour alone, sampled from the middle of the white square.
  image->sprite = nullptr;
  image->imageType = ImageType::Simple;
  Build();
  ASSERT_EQ(list.vertices.size(), 4u);
  const auto white = SpriteAtlas::Get().Find("ui/white");
  const Vector2 mid = (white->uvMin() + white->uvMax()) * 0.5f;
  for (const UiVertex& v : list.vertices) EXPECT_EQ(v.uv, mid);
}

}  // namespace
}  // namespace sd::test
