#include "game/menus/SettingPanel.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "game/menus/PanelListeners.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(SettingPanel, FrameBase)

void SettingPanel::Register(sd::TypeBuilder<SettingPanel>& t) {
  t.field("sliderSound", &SettingPanel::sliderSound)
      .field("sliderMusic", &SettingPanel::sliderMusic)
      .op("ChangeVolumMusic", &SettingPanel::ChangeVolumMusic)
      .op("ChangeVolumSound", &SettingPanel::ChangeVolumSound);
}

void SettingPanel::Start() {
  sound = AudioManager::Instance;
  FrameBase::Start();
  if (sliderMusic) sliderMusic->setValue(DataCache::MusicVolum());
  if (sliderSound) sliderSound->setValue(DataCache::SoundVolum());
  menus::OnValueChanged(sliderMusic.get(), this, &SettingPanel::ChangeVolumMusic);
  menus::OnValueChanged(sliderSound.get(), this, &SettingPanel::ChangeVolumSound);
}

void SettingPanel::ChangeVolumMusic() {
  if (sound && sliderMusic) sound->SetVolumMusic(sliderMusic->value());
}

void SettingPanel::ChangeVolumSound() {
  if (sound && sliderSound) sound->SetVolumSound(sliderSound->value());
}

void SettingPanel::Hide() {
  FrameBase::Hide();
  // Until the first frame has placed the sliders from the store they hold no volume of the
  // user's: storing them then would overwrite the saved volumes.
  if (!started()) return;
  sd::PrefsTransaction volumes;
  if (sliderMusic) DataCache::MusicVolum(sliderMusic->value());
  if (sliderSound) DataCache::SoundVolum(sliderSound->value());
}
