#pragma once
// Listeners that the panels add to their widgets: each calls an operation of the panel for as
// long as the panel lives, through the override chain.
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace menus {

template <class P, class Fn>
int OnClick(sd::Button* button, P* self, Fn fn) {
  if (!button) return 0;
  return button->onClick.AddListener([ref = sd::Ref<P>(self), fn] {
    if (P* p = ref.get()) (p->*fn)();
  });
}

// The slider's new value is not passed on: the operation reads its slider.
template <class P, class Fn>
int OnValueChanged(sd::Slider* slider, P* self, Fn fn) {
  if (!slider) return 0;
  return slider->onValueChanged.AddListener([ref = sd::Ref<P>(self), fn](float) {
    if (P* p = ref.get()) (p->*fn)();
  });
}

}  // namespace menus
