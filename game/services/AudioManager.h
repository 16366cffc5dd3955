#pragma once
// The game's one sound service: the player runner's sounds, background music, in-game music and
// short effects, at the stored volumes. Lives for the whole run, across scene loads.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "game/services/SoundPlayerState.h"

namespace sd {
class AudioSource;
class AudioClip;
}  // namespace sd

// The short effects, by their place in the sound object's effect list.
enum class SoundEffect { click = 0, coin = 1, beep = 2, go = 3, winJingle = 4, cheer = 5 };

class AudioManager : public sd::Behaviour {
  SD_COMPONENT(AudioManager)

 public:
  static inline sd::Ref<AudioManager> Instance;

  sd::Ref<sd::AudioSource> audioPlayer;
  sd::Ref<sd::AudioSource> audioBackGround;
  sd::Ref<sd::AudioSource> audioInGame;
  sd::Ref<sd::AudioSource> audioFX;

  void Awake() override;
  void Start() override;

  void SetVolumMusic(float volum);
  void SetVolumSound(float volum);
  void SetSoundPlayer(SoundPlayerState state, bool loop);
  void StopPlayerSound();
  void StopBackGroundSound();
  void SoundClickButton();
  // Plays one effect over whatever the effect source plays, at the sound volume.
  void PlayEffect(SoundEffect effect);

 private:
  std::vector<std::shared_ptr<sd::AudioClip>> playerSounds;
  std::vector<std::shared_ptr<sd::AudioClip>> exfectSounds;
  long long lastClickFrame_ = -1;
};
