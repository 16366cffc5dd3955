#pragma once
// A push button: a click on it (press and release over it) runs its onClick event.
#include <functional>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace sd {

class Button : public Selectable {
  SD_COMPONENT(Button)

 public:
  UIEvent<> onClick;

  // Runs onClick when interactable; false (and nothing run) otherwise.
  bool Press();

  void OnPointerClick(const PointerEventData&) override { Press(); }

  // Told of every press that runs a button's onClick, before it runs (a click sound for all
  // buttons); an empty function removes it.
  static void SetPressObserver(std::function<void(Button&)> observer);
};

}  // namespace sd
