/*
 * Keeps an edited string, its label and its placeholder in step, and holds the focus that typing
 * depends on. Typing and deleting both go through setText, which limits the string, refreshes what
 * is shown and then notifies. Focus is recorded here and in the EventSystem, so starting and
 * ending an edit update both.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/EventSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(InputField, Selectable)

void InputField::Register(TypeBuilder<InputField>& t) {
  t.property("text", &InputField::textValue, &InputField::setText)
      .field("characterLimit", &InputField::characterLimit)
      .field("textComponent", &InputField::textComponent)
      .field("placeholder", &InputField::placeholder)
      .field("onValueChanged", &InputField::onValueChanged)
      .field("onEndEdit", &InputField::onEndEdit);
}

std::string InputField::Limit(const std::string& t) const {
  if (characterLimit <= 0 || static_cast<int>(t.size()) <= characterLimit) return t;
  std::string cut = t.substr(0, static_cast<size_t>(characterLimit));
  // Never leave half of a UTF-8 sequence.
  while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
  if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80)) cut.pop_back();
  return cut;
}

void InputField::Show() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Limit(t);
  Show();
}

void InputField::setText(const std::string& t) {
  const std::string next = Limit(t);
  // Compared after limiting, so input that the limit cuts away entirely notifies nobody.
  if (next == text_) return;
  text_ = next;
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  if (auto* es = World::Get().Need<EventSystem>()) es->SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before onEndEdit runs, so a handler that calls back in returns at once and the edit
  // ends once.
  focused_ = false;
  if (EventSystem* es = World::Get().Find<EventSystem>())
    if (es->focusedInputField() == this) es->SetFocus(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::InsertText(const std::string& typed) {
  if (focused_) setText(text_ + typed);
}

// Removes one whole UTF-8 character: trailing continuation bytes (10xxxxxx) go first, then the
// byte that leads them, so the two bytes C3 A9 disappear together.
void InputField::DeleteBackward() {
  if (!focused_ || text_.empty()) return;
  std::string t = text_;
  while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
  if (!t.empty()) t.pop_back();
  setText(t);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling the field in mid-edit still ends the edit and runs onEndEdit.
  DeactivateInputField();
}

}  // namespace sd
