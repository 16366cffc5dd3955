/*
 * Plays the game's sounds through four sources: one for the player, two for music and one for
 * short effects. The first instance to wake becomes the service, survives scene loads and listens
 * to every button press; Start then applies the stored volumes. Player sounds replace one another
 * on their source, while effects are played as one-shots. Sources left unassigned are skipped, so
 * a partly set up sound object stays usable.
 */
#include "game/services/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reset.h"
#include "engine/ui/Button.h"
#include "game/services/DataCache.h"

SD_REGISTER_COMPONENT_BASE(AudioManager, sd::Behaviour)

SD_ON_RESET(AudioManager, ResetOrder::Game, [] {
  AudioManager::Instance = nullptr;
  // The observer is held by Button and not by this object, so it has to be removed separately from
  // Instance.
  sd::Button::SetPressObserver(nullptr);
})

void AudioManager::Register(sd::TypeBuilder<AudioManager>& t) {
  t.executionOrder(-80)
      .field("audioPlayer", &AudioManager::audioPlayer)
      .field("audioBackGround", &AudioManager::audioBackGround)
      .field("audioInGame", &AudioManager::audioInGame)
      .field("audioFX", &AudioManager::audioFX)
      .field("playerSounds", &AudioManager::playerSounds)
      .field("exfectSounds", &AudioManager::exfectSounds)
      .op("SetVolumMusic", &AudioManager::SetVolumMusic)
      .op("SetVolumSound", &AudioManager::SetVolumSound)
      .op("StopPlayerSound", &AudioManager::StopPlayerSound)
      .op("StopBackGroundSound", &AudioManager::StopBackGroundSound)
      .op("SoundClickButton", &AudioManager::SoundClickButton);
}

void AudioManager::Awake() {
  if (Instance && Instance.get() != this) {
    // A later scene's sound object: the first service stays, this one goes before it does anything.
    sd::DestroyImmediate(&gameObject());
    // Returning here keeps the duplicate from taking over Instance or the press observer.
    return;
  }
  Instance = this;
  sd::DontDestroyOnLoad(&gameObject());
  // Every button clicks, whether its handler asks for the sound or not.
  sd::Button::SetPressObserver([](sd::Button&) {
    // Instance is looked up at each press, so the observer holds no pointer to a particular
    // service.
    if (AudioManager* s = Instance.get()) s->SoundClickButton();
  });
}

void AudioManager::Start() {
  SetVolumMusic(DataCache::MusicVolum());
  SetVolumSound(DataCache::SoundVolum());
}

void AudioManager::SetVolumMusic(float volum) {
  if (audioBackGround) audioBackGround->setVolume(volum);
  if (audioInGame) audioInGame->setVolume(volum);
}

void AudioManager::SetVolumSound(float volum) {
  if (audioPlayer) audioPlayer->setVolume(volum);
  if (audioFX) audioFX->setVolume(volum);
}

void AudioManager::SetSoundPlayer(SoundPlayerState state, bool loop) {
  if (!audioPlayer) return;
  if (state == SoundPlayerState::none) {
    audioPlayer->Stop();
    return;
  }
  // The state none has no clip, so the list starts one lower: state 1 plays playerSounds[0]. A
  // value below 1 other than none would wrap to a huge index and be caught by the range test.
  const size_t index = static_cast<size_t>(state) - 1;
  if (index >= playerSounds.size()) {
    sd::Log::Warning("AudioManager: no player sound for state {}", static_cast<int>(state));
    // An unknown state leaves the source as it was, so a sound already playing goes on.
    return;
  }
  audioPlayer->loop = loop;
  // Loop flag and clip are set before Play so that the new sound starts with both.
  audioPlayer->clip = playerSounds[index];
  audioPlayer->Play();
}

void AudioManager::StopPlayerSound() {
  if (audioPlayer) audioPlayer->Stop();
}

void AudioManager::StopBackGroundSound() {
  if (audioBackGround) audioBackGround->Stop();
}

void AudioManager::SoundClickButton() {
  // One click a frame: a button's own handler may ask for it after every press already did.
  if (lastClickFrame_ == sd::Time::frameCount()) return;
  lastClickFrame_ = sd::Time::frameCount();
  PlayEffect(SoundEffect::click);
}

void AudioManager::PlayEffect(SoundEffect effect) {
  const size_t index = static_cast<size_t>(effect);
  // Effects missing from the list, or with an empty slot, are skipped without a warning.
  if (!audioFX || index >= exfectSounds.size() || !exfectSounds[index]) return;
  audioFX->PlayOneShot(exfectSounds[index]);
}
