#pragma once
// Music and sound volumes. Moving a slider changes the live volume at once; the stored volumes
// change only when the panel hides, and are read again whenever it opens.
#include "game/menus/FrameBase.h"

namespace sd {
class Slider;
}
class AudioManager;

class SettingPanel : public FrameBase {
  SD_COMPONENT(SettingPanel)

 public:
  sd::Ref<sd::Slider> sliderSound;
  sd::Ref<sd::Slider> sliderMusic;

  void Start() override;
  // Places the sliders at the stored volumes, each time the panel opens: another panel may have
  // changed them since.
  void Show(Action actionHide) override;
  void Hide() override;
  void ChangeVolumMusic();
  void ChangeVolumSound();

 protected:
  void ReadStoredVolumes();
  sd::Ref<AudioManager> sound;
};
