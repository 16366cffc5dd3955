#pragma once
// A one-line text entry. A click focuses it; the platform's keyboard then types into the
// focused field (EventSystem::focusedInputField()). A press anywhere else, Submit() or
// DeactivateInputField() ends the edit and runs onEndEdit with the text.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace sd {

class InputField : public Selectable {
  SD_COMPONENT(InputField)

 public:
  const std::string& text() const { return text_; }
  std::string textValue() const { return text_; }
  // Runs onValueChanged when the text changes; cut to characterLimit (0: no limit).
  void setText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);

  int characterLimit = 0;
  Ref<Text> textComponent;   // shows the text
  Ref<Graphic> placeholder;  // shown while the text is empty
  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Keyboard side, for the focused field.
  void InsertText(const std::string& typed);
  void DeleteBackward();
  void Submit() { DeactivateInputField(); }

  void OnPointerClick(const PointerEventData&) override;
  void OnDisable() override;
  void Awake() override { Show(); }

 private:
  std::string Limit(const std::string& t) const;
  void Show();

  std::string text_;
  bool focused_ = false;
};

}  // namespace sd
