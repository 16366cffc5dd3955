#pragma once
// The home menu of a level: settings, the level grid, the shop and the help page.
#include "game/menus/FrameBase.h"

namespace sd {
class Button;
}

class HomePanel : public FrameBase {
  SD_COMPONENT(HomePanel)

 public:
  sd::Ref<sd::Button> btnSetting;
  sd::Ref<sd::Button> btnShop;
  sd::Ref<sd::Button> btnLevel;
  sd::Ref<sd::Button> btnHelp;
  sd::Ref<FrameBase> helpPanel;

  void Start() override;
  void OnButtonSetting();
  void OnButtonLevel();
  void OnButtonShop();
  void OnButtonHelp();
};
