#pragma once
// Music and sound volumes. Moving a slider changes the live volume at once; the stored volumes
// change only when the panel hides, and are read again whenever it opens.
#include "game/menus/FrameBase.h"

namespace sd {
class Button;
class Slider;
class Text;
}  // namespace sd
class AudioManager;

class SettingPanel : public FrameBase {
  SD_COMPONENT(SettingPanel)

 public:
  sd::Ref<sd::Slider> sliderSound;
  sd::Ref<sd::Slider> sliderMusic;
  // The language button steps through the display-text tables' languages; the reduce-motion
  // button turns the camera shake off and on. Both store the choice at once.
  sd::Ref<sd::Button> btnLanguage;
  sd::Ref<sd::Text> txtLanguage;
  sd::Ref<sd::Button> btnReduceMotion;
  sd::Ref<sd::Text> txtReduceMotion;

  void Start() override;
  // Places the sliders at the stored volumes, each time the panel opens: another panel may have
  // changed them since.
  void Show(Action actionHide) override;
  void Hide() override;
  void ChangeVolumMusic();
  void ChangeVolumSound();
  void OnButtonLanguage();
  void OnButtonReduceMotion();
  // The stored language, or the one the program chose from the system's, in use.
  static void ApplyStoredLanguage();

 protected:
  void ReadStoredVolumes();
  void ShowOptions();
  sd::Ref<AudioManager> sound;
};
