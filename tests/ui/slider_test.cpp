/*
 * Checks that a slider keeps its value within its bounds, rounds it when asked, reports changes,
 * and turns a pointer position along the bar into a value. The fixture's listener appends each
 * notice to a shared list, so the tests that compare notices clear it after their setup steps.
 */
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"

namespace sd::test {
namespace {

class SliderTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    go = Widget("bar", canvas, {40, 100}, {1000, 40});
    slider = go->AddComponent<Slider>();
    slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
  }
  GameObject* go = nullptr;
  Slider* slider = nullptr;
  std::vector<float> seen;
};

TEST_F(SliderTest, ValueIsKeptInRangeAndRounded) {
  struct Case {
    const char* name;
    float min, max;
    bool whole;
    float set, expected;
  };
  const Case cases[] = {
      {"inside", 0, 100, false, 42.5f, 42.5f},
      {"above the maximum", 0, 100, false, 130, 100},
      {"below the minimum", 0, 100, false, -3, 0},
      {"whole numbers round", 0, 100, true, 42.5f, 43},
      {"whole numbers round down", 0, 100, true, 42.4f, 42},
      {"whole numbers clamp first", 0, 10, true, 10.7f, 10},
      {"bounds given the wrong way round", 100, 0, false, 130, 100},
      {"negative range", -5, -1, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slider->setMinValue(c.min);
    slider->setMaxValue(c.max);
    slider->setWholeNumbers(c.whole);
    // Gives each case a known old value; the reused slider would otherwise start from the previous
    // case's result.
    slider->SetValueWithoutNotify(c.min);
    seen.clear();
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
    // Setting -3 in 0 to 100 lands on the starting 0, so no notice is due. The reversed bounds
    // start at 100 and hold 130 there, with the same outcome.
    const std::vector<float> want =
        c.expected == c.min ? std::vector<float>{} : std::vector<float>{c.expected};
    EXPECT_EQ(seen, want);  // exactly one notice with the value kept, none when nothing changed
  }
}

TEST_F(SliderTest, RangeAndRoundingChangesNotifyWithTheNewValue) {
  slider->setMaxValue(100);
  slider->setValue(80.6f);
  seen.clear();
  slider->setWholeNumbers(true);   // 81
  slider->setWholeNumbers(false);  // stays 81
  slider->setMaxValue(50);         // 50
  slider->setValue(50);            // no change, no notice
  EXPECT_EQ(seen, (std::vector<float>{81, 50}));
}

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
  slider->setMaxValue(100);
  GameObject* fill = Widget("fill", go, {0, 0}, {0, 0}, false);
  slider->fillRect = fill->GetComponent<RectTransform>();
  // The bar starts at x = 40 and is 1000 wide, so 250 pixels along it is a quarter of the range.
  Down({40 + 250, 120});
  EXPECT_FLOAT_EQ(slider->value(), 25);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
  MoveTo({40 + 700, 400});  // off the bar vertically still counts along it
  EXPECT_FLOAT_EQ(slider->value(), 70);
  MoveTo({2000, 120});
  EXPECT_FLOAT_EQ(slider->value(), 100);
  Up({2000, 120});
  slider->interactable = false;
  // On a working slider this tap would give 10, so a value still at 100 shows it was ignored.
  Tap({40 + 100, 120});
  EXPECT_FLOAT_EQ(slider->value(), 100);
}

}  // namespace
}  // namespace sd::test
