/*
 * Checks when a click reaches a button's listeners by three routes: Press called directly, a
 * scripted Click on the event system, and pointer input. The fixture's button covers (100, 100) to
 * (300, 200) in canvas units, so (150, 150) hits it and (600, 600) misses. Each pointer helper
 * also steps one frame, so a press and its release are handled in separate frames.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"

namespace sd::test {
namespace {

class ButtonTest : public UiFixture {
 protected:
  void SetUp() override {
    // Has to come first, as it creates the canvas that the button is placed under.
    UiFixture::SetUp();
    go = Widget("btnPlay", canvas, {100, 100}, {200, 100});
    button = go->AddComponent<Button>();
  }
  GameObject* go = nullptr;
  Button* button = nullptr;
};

TEST_F(ButtonTest, ListenersAreAddedRemovedAndRunInOrder) {
  std::vector<int> calls;
  const int a = button->onClick.AddListener([&] { calls.push_back(1); });
  const int b = button->onClick.AddListener([&] { calls.push_back(2); });
  EXPECT_NE(a, b);
  EXPECT_TRUE(events().Click(*button));
  EXPECT_TRUE(button->onClick.RemoveListener(a));
  EXPECT_FALSE(button->onClick.RemoveListener(a));
  EXPECT_TRUE(events().Click(*button));
  button->onClick.RemoveAllListeners();
  // Still true with no listeners left: the result tells that the button took the click, not that
  // anything ran.
  EXPECT_TRUE(events().Click(*button));
  // The first click adds 1 and 2, the second only 2 since the first listener is gone, and the
  // third nothing.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(ButtonTest, ListenerThatClearsTheListDoesNotStopThisClick) {
  int later = 0;
  button->onClick.AddListener([&] { button->onClick.RemoveAllListeners(); });
  button->onClick.AddListener([&] { ++later; });
  button->Press();
  button->Press();
  // The first press still reaches the second listener although the list was cleared just before;
  // the second press finds the list empty.
  EXPECT_EQ(later, 1);
}

TEST_F(ButtonTest, ScriptedClicksRespectInteractableEnabledAndActive) {
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
  };
  const Case cases[] = {
      {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
      {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
      {"own object inactive", [&] { go->SetActive(false); }, [&] { go->SetActive(true); }},
      {"parent inactive", [&] { canvas->SetActive(false); }, [&] { canvas->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from zero, so the 2 expected after mending is one scripted click plus one
    // tap.
    clicks = 0;
    c.spoil();
    EXPECT_FALSE(events().Click(*button));
    EXPECT_FALSE(events().Click("Canvas/btnPlay"));
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    c.mend();
    EXPECT_TRUE(events().Click("Canvas/btnPlay"));
    Tap({150, 150});
    EXPECT_EQ(clicks, 2);
  }
  EXPECT_FALSE(events().Click("Canvas/nothing"));
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOnTheButton) {
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Down({150, 150});
  EXPECT_EQ(clicks, 0);  // not on press
  Up({150, 150});
  EXPECT_EQ(clicks, 1);
  Down({150, 150});
  Up({600, 600});  // released elsewhere
  Down({600, 600});
  Up({150, 150});  // pressed elsewhere
  EXPECT_EQ(clicks, 1);
  Down({150, 150});
  // Hiding the button between press and release cancels the click, and showing it again afterwards
  // does not bring it back.
  go->SetActive(false);  // hidden while held
  Up({150, 150});
  go->SetActive(true);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace sd::test
