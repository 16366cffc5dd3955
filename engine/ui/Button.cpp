/*
 * Runs a button's click event, telling one observer shared by all buttons first.
 */
#include "engine/ui/Button.h"

#include "engine/core/Reset.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Button, Selectable)

namespace {
std::function<void(Button&)>& pressObserver() {
  static std::function<void(Button&)> observer;
  return observer;
}
}  // namespace

SD_ON_RESET(ButtonPressObserver, ResetOrder::Engine, [] { pressObserver() = nullptr; })

void Button::Register(TypeBuilder<Button>& t) { t.field("onClick", &Button::onClick); }

void Button::SetPressObserver(std::function<void(Button&)> observer) {
  pressObserver() = std::move(observer);
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  // This is a copy, so an observer that replaces or removes itself while running does not destroy
  // the function being executed.
  if (auto observer = pressObserver()) observer(*this);
  onClick.Invoke();
  return true;
}

}  // namespace sd
