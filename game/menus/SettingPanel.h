#pragma once
// Music and sound volumes. Moving a slider changes the live volume at once; the stored volumes
// change only when the panel hides.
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
  void Hide() override;
  void ChangeVolumMusic();
  void ChangeVolumSound();

 protected:
  sd::Ref<AudioManager> sound;
};
