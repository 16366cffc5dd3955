/*
 * Takes one input field through a whole edit with simulated taps and direct text calls: focus,
 * typing, deletion, the end of the edit and the disabled state. The steps share one field and two
 * recording lists, so each relies on what came before.
 */
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "tests/ui/UiFixture.h"

namespace sd::test {
namespace {

class InputFieldTest : public UiFixture {};

TEST_F(InputFieldTest, ClickFocusesTypingChangesAndPressElsewhereEndsTheEdit) {
  GameObject* go = Widget("nameChange", canvas, {100, 100}, {400, 80});
  auto* field = go->AddComponent<InputField>();
  GameObject* label = Widget("label", go, {0, 0}, {400, 80}, false);
  field->textComponent = label->AddComponent<Text>();
  field->characterLimit = 5;
  std::vector<std::string> changed, ended;
  field->onValueChanged.AddListener([&](std::string s) { changed.push_back(s); });
  field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });

  field->InsertText("x");  // not focused: ignored
  Tap({200, 120});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(events().focusedInputField(), field);
  field->InsertText("Bo");
  // "Bo" leaves room for three more characters, so only "bby" goes in and the notice carries
  // "Bobby".
  field->InsertText("bby!");  // cut at five characters
  field->DeleteBackward();
  EXPECT_EQ(field->text(), "Bobb");
  EXPECT_EQ(label->GetComponent<Text>()->text, "Bobb");
  EXPECT_EQ(changed, (std::vector<std::string>{"Bo", "Bobby", "Bobb"}));
  EXPECT_TRUE(ended.empty());

  Tap({900, 1500});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(events().focusedInputField(), nullptr);
  EXPECT_EQ(ended, (std::vector<std::string>{"Bobb"}));

  // The same tap gave focus earlier, so only the cleared flag can keep the field unfocused here.
  field->interactable = false;
  Tap({200, 120});
  EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace sd::test
