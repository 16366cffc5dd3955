#pragma once
// Base of every panel: a user-interface object shown by activating it and hidden by
// deactivating it. The opener passes a hide action to Show; it runs at every Hide, so the opener
// can bring back whatever it had hidden and the panel never needs to know who opened it.
#include <functional>

#include "engine/core/Engine.h"

namespace sd {
class Button;
}

class FrameBase : public sd::Behaviour {
  SD_COMPONENT(FrameBase)

 public:
  using Action = std::function<void()>;

  // Runs the stored hide action, if any, then deactivates the panel. The action stays stored.
  virtual void Hide();
  // Stores the hide action (an empty one replaces any earlier one) and activates the panel.
  virtual void Show(Action actionHide);
  // Show with no hide action: for scene bindings (a help button, a test control).
  void ShowPanel() { Show(nullptr); }

  void Start() override;

 protected:
  // Click sound, then Hide through the override chain.
  virtual void OnButtonClose();

 private:
  sd::Ref<sd::Button> btnClose;
  Action actionHide;
};
