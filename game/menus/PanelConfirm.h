#pragma once
// The yes/no dialog. Each answer runs its action, if any, then hides the dialog; the close
// button hides it without running either.
#include <string>

#include "game/menus/FrameBase.h"

namespace sd {
class Button;
class Text;
}  // namespace sd

class PanelConfirm : public FrameBase {
  SD_COMPONENT(PanelConfirm)

 public:
  sd::Ref<sd::Button> btnYes;
  sd::Ref<sd::Button> btnNo;
  sd::Ref<sd::Text> txtContent;
  sd::Ref<sd::Text> txtTitle;
  Action actionYes;
  Action actionNo;

  void Start() override;
  void ShowConfirm(const std::string& title, const std::string& conten, Action YesAction, Action NoAction);
  void OnButtonYes();
  void OnButtonNo();
};
