/*
 * Switches a panel on and off through its object's active flag. Show stores the opener's hide
 * action, and Hide runs it before deactivating the object, so the action runs while the panel is
 * still active. The close button ends in Hide too.
 */
#include "game/menus/FrameBase.h"

#include "engine/ui/Button.h"
#include "game/menus/PanelListeners.h"
#include "game/services/AudioManager.h"

SD_REGISTER_COMPONENT_BASE(FrameBase, sd::Behaviour)

void FrameBase::Register(sd::TypeBuilder<FrameBase>& t) {
  t.field("btnClose", &FrameBase::btnClose)
      .op("Show", &FrameBase::ShowPanel)
      .op("Hide", &FrameBase::Hide)
      .op("OnButtonClose", &FrameBase::OnButtonClose);
}

void FrameBase::Start() {
  if (!btnClose) return;
  // Drops what was added before, so one click runs the close handler once.
  btnClose->onClick.RemoveAllListeners();
  menus::OnClick(btnClose.get(), this, &FrameBase::OnButtonClose);
}

void FrameBase::OnButtonClose() {
  if (AudioManager::Instance) AudioManager::Instance->SoundClickButton();
  Hide();
}

void FrameBase::Hide() {
  if (actionHide) {
    // A copy: the action may show this panel again with a new one.
    const Action action = actionHide;
    action();
  }
  gameObject().SetActive(false);
}

void FrameBase::Show(Action hide) {
  actionHide = std::move(hide);
  gameObject().SetActive(true);
}
