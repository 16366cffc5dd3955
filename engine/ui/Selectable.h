#pragma once
// Base of the widgets the user works (buttons, sliders, input fields). A selectable takes the
// pointer presses that land on its object's graphics or its children's; it reacts only while
// interactable, active and enabled. Its target graphic is tinted by its state.
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace sd {

struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  static void Describe(RecordBuilder<ColorBlock>& r) {
    r.field("normalColor", &ColorBlock::normalColor)
        .field("pressedColor", &ColorBlock::pressedColor)
        .field("disabledColor", &ColorBlock::disabledColor);
  }
};

class Selectable : public Behaviour, public PointerHandler {
  SD_COMPONENT(Selectable)

 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_ && IsInteractable(); }
  // The tint for the target graphic in the current state.
  Color stateTint() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace sd
