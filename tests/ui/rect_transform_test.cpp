#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"

namespace sd::test {
namespace {

class RectTransformTest : public UiFixture {};

struct ScreenCase {
  const char* name;
  int width, height;
  float match;
  float scale;  // pixels per canvas unit
  ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
};

// A 200 × 100 box anchored to the top-right corner, its pivot on its own top-right corner, 20
// units left of and 30 below the corner; and a child stretched over it with 10 units of
// padding and a pivot at its bottom left.
TEST_F(RectTransformTest, AnchorsAndPivotInPortraitAndLandscape) {
  const ScreenCase cases[] = {
      {"portrait, reference size", 1080, 1920, 0, 1},
      {"portrait, half size", 540, 960, 0, 0.5f},
      {"landscape, match width", 1920, 1080, 0, 1920.0f / 1080},
      {"landscape, match height", 1920, 1080, 1, 1080.0f / 1920},
      {"landscape, halfway", 1920, 1080, 0.5f, 1},
      // Expand keeps the whole reference layout on screen, shrink fills the screen with it.
      {"landscape, expand", 1920, 1080, 0, 1080.0f / 1920, ScreenMatchMode::Expand},
      {"tall phone, expand", 1080, 2400, 0, 1, ScreenMatchMode::Expand},
      {"landscape, shrink", 1920, 1080, 0, 1920.0f / 1080, ScreenMatchMode::Shrink},
  };
  GameObject* box = Widget("box", canvas, {0, 0}, {200, 100});
  auto* rt = box->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};
  rt->pivot = {1, 1};
  rt->anchoredPosition = {-20, -30};
  GameObject* inner = Widget("inner", box, {0, 0}, {0, 0});
  auto* irt = inner->GetComponent<RectTransform>();
  irt->anchorMin = {0, 0};
  irt->anchorMax = {1, 1};
  irt->pivot = {0, 0};
  irt->sizeDelta = {-20, -20};
  irt->anchoredPosition = {10, 10};

  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(c.width, c.height);
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    canvas->GetComponent<CanvasScaler>()->screenMatchMode = c.mode;
    const float s = c.scale;
    EXPECT_NEAR(rt->scaleFactor(), s, 1e-4);
    const Rect r = rt->worldRect();
    EXPECT_NEAR(r.xMax(), c.width - 20 * s, 1e-2);
    EXPECT_NEAR(r.yMax(), c.height - 30 * s, 1e-2);
    EXPECT_NEAR(r.width, 200 * s, 1e-2);
    EXPECT_NEAR(r.height, 100 * s, 1e-2);
    const Rect ir = irt->worldRect();
    EXPECT_NEAR(ir.x, r.x + 10 * s, 1e-2);
    EXPECT_NEAR(ir.y, r.y + 10 * s, 1e-2);
    EXPECT_NEAR(ir.width, 180 * s, 1e-2);
    EXPECT_NEAR(ir.height, 80 * s, 1e-2);
    // Local rectangle: relative to the pivot, in canvas units.
    EXPECT_EQ(rt->rect(), (Rect{-200, -100, 200, 100}));
  }
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheScreenShape) {
  // Left half of the canvas, whatever its shape.
  GameObject* half = Widget("half", canvas, {0, 0}, {0, 0});
  auto* rt = half->GetComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {0.5f, 1};
  canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = 1;
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1920, 1080}}) {
    Screen::SetSize(w, h);
    const Rect r = rt->worldRect();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.width, w / 2.0f, 1e-2);
    EXPECT_NEAR(r.height, h, 1e-2);
  }
}

// A phone turned on its side keeps its portrait sizes: a canvas unit is as many pixels as upright,
// the canvas as tall as the reference is wide, and an object takes its landscape place.
TEST_F(RectTransformTest, ALandscapeScreenKeepsThePortraitSizesAndTheLandscapePlaces) {
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  scaler->landscapeKeepsPortraitSize = true;
  GameObject* box = Widget("box", canvas, {0, 0}, {200, 100});
  auto* rt = box->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 300};
  rt->landscapeShift = {-400, -300};
  rt->landscapeGrow = {100, 0};
  struct Case {
    int width, height;
    float scale;
    float offset, width_, bottom;  // from the canvas's middle; in canvas units
  } const cases[] = {
      {360, 640, 1 / 3.0f, 0, 200, 1210},           // upright: the portrait place
      {640, 360, 1 / 3.0f, -400, 300, 490},         // on its side: 1920 x 1080 units
      {844, 390, 390 / 1080.0f, -400, 300, 490},    // wider: 2337 x 1080
      {1024, 768, 1024 / 1920.0f, -400, 300, 670},  // nearly square: 1920 x 1440
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen::SetSize(c.width, c.height);
    EXPECT_NEAR(rt->scaleFactor(), c.scale, 1e-4);
    const Rect r = rt->canvasRect();
    EXPECT_NEAR(r.x + r.width / 2 - c.width / c.scale / 2, c.offset, 0.5f);
    EXPECT_NEAR(r.width, c.width_, 1e-2);
    EXPECT_NEAR(r.y, c.bottom, 0.5f);
  }
  // Without the setting a landscape screen holds the whole portrait height.
  scaler->landscapeKeepsPortraitSize = false;
  Screen::SetSize(640, 360);
  EXPECT_NEAR(rt->scaleFactor(), 360 / 1920.0f, 1e-4);
}

TEST_F(RectTransformTest, SetNativeSizeTakesTheSpritesSize) {
  GameObject* icon = Widget("icon", canvas, {5, 5}, {10, 10});
  auto* rt = icon->GetComponent<RectTransform>();
  rt->anchorMax = {1, 1};  // stretched: native size collapses the anchors
  std::string error;
  auto* img = icon->GetComponent<Image>();
  img->sprite = Assets::Load<Sprite>("ui/icon_star", error);
  ASSERT_TRUE(img->sprite) << error;
  img->SetNativeSize();
  EXPECT_EQ(rt->anchorMax, rt->anchorMin);
  EXPECT_EQ(rt->worldRect().size(), Vector2(64, 64));
}

}  // namespace
}  // namespace sd::test
