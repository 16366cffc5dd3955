#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace sd::test {
namespace {

class EventSystemTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    go = Widget("btn", canvas, {100, 100}, {200, 100});
    button = go->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  int TapButton() {
    clicks = 0;
    Tap({150, 150});
    return clicks;
  }
  GameObject* go = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(EventSystemTest, TopmostGraphicTakesThePress) {
  // A full-screen panel drawn after the button (a later sibling) covers it.
  GameObject* cover = FullScreen("cover", canvas);
  auto* coverImage = cover->GetComponent<Image>();
  EXPECT_EQ(TapButton(), 0);
  EXPECT_EQ(events().Raycast({150, 150}), coverImage);

  coverImage->raycastTarget = false;
  EXPECT_EQ(TapButton(), 1);
  coverImage->raycastTarget = true;

  cover->SetActive(false);
  EXPECT_EQ(TapButton(), 1);
  cover->SetActive(true);

  coverImage->setEnabled(false);
  EXPECT_EQ(TapButton(), 1);
  coverImage->setEnabled(true);

  // Moved before the button in hierarchy order, the panel lies under it.
  cover->transform().SetSiblingIndex(0);
  EXPECT_EQ(TapButton(), 1);
}

TEST_F(EventSystemTest, CanvasSortOrderBeatsCreationOrder) {
  GameObject* overlay = MakeCanvas("Overlay", 5);
  FullScreen("shade", overlay);
  EXPECT_EQ(TapButton(), 0);
  overlay->GetComponent<Canvas>()->sortOrder = -1;  // now under the main canvas
  EXPECT_EQ(TapButton(), 1);
}

TEST_F(EventSystemTest, CanvasesWokenLateOrGoneStackInTheWorldsOrder) {
  // Made first but woken last (inactive until now): still under a canvas made after it.
  GameObject* early = World::Get().CreateObject("Early");
  early->SetActive(false);
  early->AddComponent<RectTransform>();
  early->AddComponent<Canvas>();
  early->AddComponent<CanvasScaler>();
  FullScreen("shade", early);
  GameObject* late = MakeCanvas("Late", 0);
  GameObject* top = Widget("top", late, {100, 100}, {200, 100});
  int topClicks = 0;
  top->AddComponent<Button>()->onClick.AddListener([&] { ++topClicks; });
  early->SetActive(true);
  Tap({150, 150});
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(clicks, 0);
  // The later canvas gone, the shade covers the first button.
  DestroyImmediate(late);
  EXPECT_EQ(TapButton(), 0);
  EXPECT_EQ(events().Raycast({150, 150})->gameObject().name, "shade");
  // A canvas given to an object that was not one: its graphics take presses at once.
  DestroyImmediate(early);
  GameObject* plain = World::Get().CreateObject("Plain");
  plain->AddComponent<RectTransform>();
  FullScreen("cover", plain);
  EXPECT_EQ(TapButton(), 1);
  plain->AddComponent<Canvas>();
  plain->AddComponent<CanvasScaler>();
  EXPECT_EQ(TapButton(), 0);
}

TEST_F(EventSystemTest, ClickOnAChildGraphicReachesTheButton) {
  GameObject* label = Widget("label", go, {10, 10}, {50, 30}, false);
  label->AddComponent<Text>()->text = "Play";
  EXPECT_EQ(events().Raycast({115, 115})->gameObject().name, "label");
  clicks = 0;
  Tap({115, 115});
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, MaskClipsHitsToItsRectangle) {
  // The button is moved into a masked window that shows only its left half.
  GameObject* window = Widget("window", canvas, {100, 100}, {100, 100}, false);
  window->AddComponent<Mask>();
  go->transform().SetParent(&window->transform(), false);
  auto* rt = go->GetComponent<RectTransform>();
  rt->anchoredPosition = {0, 0};
  clicks = 0;
  Tap({150, 150});
  EXPECT_EQ(clicks, 1);
  Tap({250, 150});  // on the button, outside the mask
  EXPECT_EQ(clicks, 1);
  window->GetComponent<Mask>()->setEnabled(false);
  Tap({250, 150});
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PressesOnInteractableWidgetsAreNotTheRaceFinger) {
  struct Seen {
    bool down = false, held = false, up = false;
  };
  auto press = [&](Vector2 p) {
    Seen s;
    Input::SetPointer(true, p);
    Frame();
    s.down = Input::GetMouseButtonDown(0);
    Frame();
    s.held = Input::GetMouseButton(0);
    Input::SetPointer(false, p);
    Frame();
    s.up = Input::GetMouseButtonUp(0);
    return s;
  };
  GameObject* label = Widget("hud label", canvas, {600, 600}, {200, 100});

  Seen onButton = press({150, 150});
  EXPECT_FALSE(onButton.down || onButton.held || onButton.up);
  EXPECT_EQ(clicks, 1);

  Seen empty = press({900, 1500});
  EXPECT_TRUE(empty.down && empty.held && empty.up);

  Seen onLabel = press({650, 650});  // a plain image is no widget to work
  EXPECT_TRUE(onLabel.down && onLabel.held && onLabel.up);
  EXPECT_NE(label, nullptr);

  button->interactable = false;
  Seen onDisabled = press({150, 150});
  EXPECT_TRUE(onDisabled.down && onDisabled.held && onDisabled.up);
  EXPECT_EQ(clicks, 1);

  // A press that starts off the widgets stays the finger when it slides over one.
  button->interactable = true;
  Input::SetPointer(true, {900, 1500});
  Frame();
  Input::SetPointer(true, {150, 150});
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::SetPointer(false, {150, 150});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace sd::test
