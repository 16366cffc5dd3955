/*
 * Asks a question and runs the action for the chosen answer. ShowConfirm replaces both actions and
 * both texts before showing the dialog, so nothing from an earlier question remains, and an empty
 * action makes that answer a plain close.
 */
#include "game/menus/PanelConfirm.h"

#include "engine/ui/Text.h"
#include "game/menus/PanelListeners.h"

SD_REGISTER_COMPONENT_BASE(PanelConfirm, FrameBase)

void PanelConfirm::Register(sd::TypeBuilder<PanelConfirm>& t) {
  t.field("btnYes", &PanelConfirm::btnYes)
      .field("btnNo", &PanelConfirm::btnNo)
      .field("txtContent", &PanelConfirm::txtContent)
      .field("txtTitle", &PanelConfirm::txtTitle)
      .op("OnButtonYes", &PanelConfirm::OnButtonYes)
      .op("OnButtonNo", &PanelConfirm::OnButtonNo);
}

void PanelConfirm::Start() {
  FrameBase::Start();
  if (btnYes) btnYes->onClick.RemoveAllListeners();
  menus::OnClick(btnYes.get(), this, &PanelConfirm::OnButtonYes);
  menus::OnClick(btnNo.get(), this, &PanelConfirm::OnButtonNo);
}

void PanelConfirm::ShowConfirm(const std::string& title, const std::string& conten, Action YesAction,
                               Action NoAction) {
  actionYes = std::move(YesAction);
  actionNo = std::move(NoAction);
  if (txtContent) txtContent->text = conten;
  if (txtTitle) txtTitle->text = title;
  // No hide action, so closing the dialog has no effect beyond the chosen answer.
  Show(nullptr);
}

void PanelConfirm::OnButtonYes() {
  if (actionYes) {
    // The copy keeps the running function alive if it replaces actionYes, as a new ShowConfirm
    // does.
    const Action a = actionYes;
    a();
  }
  Hide();
}

void PanelConfirm::OnButtonNo() {
  if (actionNo) {
    const Action a = actionNo;
    a();
  }
  Hide();
}
