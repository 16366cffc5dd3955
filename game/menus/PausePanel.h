#pragma once
// The pause panel: the settings sliders plus resume, replay and home. While it is shown the time scale
// is 0, which freezes the race.
#include "game/menus/SettingPanel.h"

namespace sd {
class Button;
}
class AdmobAds;

class PausePanel : public SettingPanel {
  SD_COMPONENT(PausePanel)

 public:
  sd::Ref<sd::Button> btnHome;
  sd::Ref<sd::Button> btnReplay;
  // Back to the race: what the close button does, as a button of its own.
  sd::Ref<sd::Button> btnResume;

  void Start() override;
  void Show(Action actionHide) override;
  void Hide() override;
  void OnButtonRePlay();
  void OnButtonHome();
  void OnButtonResume();

 private:
  // Runs `then` after an interstitial when one is loaded, else at once.
  void AfterInterstitial(void (*then)());
  sd::Ref<AdmobAds> ads;
};
