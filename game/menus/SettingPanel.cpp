/*
 * Ties the volume sliders and the language and reduce-motion buttons to the values in DataCache.
 * Opening the panel copies the stored values onto the widgets; while it is open a slider change
 * goes only to the live AudioManager, and hiding the panel writes both slider values back. The two
 * buttons store their choice at once, then ShowOptions rewrites their labels from the new state.
 */
#include "game/menus/SettingPanel.h"

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"
#include "game/menus/PanelListeners.h"
#include "game/services/AudioManager.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(SettingPanel, FrameBase)

void SettingPanel::Register(sd::TypeBuilder<SettingPanel>& t) {
  t.field("sliderSound", &SettingPanel::sliderSound)
      .field("sliderMusic", &SettingPanel::sliderMusic)
      .field("btnLanguage", &SettingPanel::btnLanguage)
      .field("txtLanguage", &SettingPanel::txtLanguage)
      .field("btnReduceMotion", &SettingPanel::btnReduceMotion)
      .field("txtReduceMotion", &SettingPanel::txtReduceMotion)
      .op("OnButtonLanguage", &SettingPanel::OnButtonLanguage)
      .op("OnButtonReduceMotion", &SettingPanel::OnButtonReduceMotion)
      .op("ChangeVolumMusic", &SettingPanel::ChangeVolumMusic)
      .op("ChangeVolumSound", &SettingPanel::ChangeVolumSound);
}

void SettingPanel::Start() {
  sound = AudioManager::Instance;
  FrameBase::Start();
  // The sliders take the stored volumes before their listeners are attached below, so this first
  // placement cannot call back into the ChangeVolum methods.
  ReadStoredVolumes();
  ShowOptions();
  menus::OnValueChanged(sliderMusic.get(), this, &SettingPanel::ChangeVolumMusic);
  menus::OnValueChanged(sliderSound.get(), this, &SettingPanel::ChangeVolumSound);
  menus::OnClick(btnLanguage.get(), this, &SettingPanel::OnButtonLanguage);
  menus::OnClick(btnReduceMotion.get(), this, &SettingPanel::OnButtonReduceMotion);
}

void SettingPanel::ReadStoredVolumes() {
  if (sliderMusic) sliderMusic->setValue(DataCache::MusicVolum());
  if (sliderSound) sliderSound->setValue(DataCache::SoundVolum());
}

void SettingPanel::Show(Action actionHide) {
  FrameBase::Show(std::move(actionHide));
  ReadStoredVolumes();
  ShowOptions();
}

void SettingPanel::ShowOptions() {
  // A language is named in its own words, whatever the language in use.
  if (txtLanguage) txtLanguage->text = sd::TextTable::LanguageName(sd::TextTable::language());
  if (txtReduceMotion) txtReduceMotion->text = DataCache::ReduceMotion() ? "ON" : "OFF";
}

// An empty stored value means there is no choice to apply, so the language in use stays. A stored
// language that SetLanguage refuses is logged and leaves the stored value as it was.
void SettingPanel::ApplyStoredLanguage() {
  const std::string stored = DataCache::Language();
  if (!stored.empty() && !sd::TextTable::SetLanguage(stored))
    sd::Log::Warning("settings: the stored language '{}' has no text table; keeping '{}'", stored,
                     sd::TextTable::language());
}

void SettingPanel::OnButtonLanguage() {
  if (sound) sound->SoundClickButton();
  const std::vector<std::string> languages = sd::TextTable::Languages();
  if (languages.empty()) return;
  auto at = std::find(languages.begin(), languages.end(), sd::TextTable::language());
  // Steps to the next language and wraps round: with A, B and C in the list, A gives B and C gives
  // A. A language in use that is not in the list also leads to the first one.
  const std::string next = at == languages.end() || at + 1 == languages.end() ? languages.front() : *(at + 1);
  sd::TextTable::SetLanguage(next);
  DataCache::Language(next);
  ShowOptions();
}

void SettingPanel::OnButtonReduceMotion() {
  if (sound) sound->SoundClickButton();
  DataCache::ReduceMotion(!DataCache::ReduceMotion());
  ShowOptions();
}

// Changes only what is heard now; the value reaches the store in Hide.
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
  // Groups the two volume writes below into one write of the store.
  sd::PrefsTransaction volumes;
  if (sliderMusic) DataCache::MusicVolum(sliderMusic->value());
  if (sliderSound) DataCache::SoundVolum(sliderSound->value());
}
