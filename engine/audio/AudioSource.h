#pragma once
// Plays clips. One main clip (Play/Stop, optionally looping) and any number of one-shots laid over
// it (PlayOneShot: each plays once to its end, several may overlap). Positions advance with
// unscaled time, so sound goes on while the game is paused, and the playing state is kept here,
// the same on every output: a clip that does not loop stops by itself at its end.
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace sd {

class AudioSource : public Behaviour {
  SD_COMPONENT(AudioSource)
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;        // of the main clip; may change while it plays
  bool playOnAwake = true;  // plays `clip` whenever the source becomes enabled

  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to 0..1; applies at once to everything playing
  float pitch() const { return pitch_; }
  void setPitch(float p);  // playback rate, > 0

  // Starts `clip` from its beginning (restarting it if it was playing). One-shots go on.
  void Play();
  // Stops the main clip and every one-shot.
  void Stop();
  // Plays `shot` once at volume × `volumeScale`, over whatever is playing.
  void PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale = 1);

  // True while the main clip or any one-shot is playing.
  bool isPlaying() const { return main_.has_value() || !shots_.empty(); }
  // Seconds into the main clip (0 when it is not playing).
  float time() const { return main_ ? static_cast<float>(main_->time) : 0.0f; }
  int voiceCount() const { return static_cast<int>(shots_.size()) + (main_ ? 1 : 0); }

  // Moves playback on by `seconds` of real time (the audio system calls this each frame).
  void Advance(double seconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Voice {
    int id = 0;
    std::shared_ptr<AudioClip> clip;
    double time = 0;
    float scale = 1;
    bool loop = false;
  };
  Voice Begin(const std::shared_ptr<AudioClip>& c, float scale, bool looping);
  void Settings(const Voice& v) const;
  // False when the voice has reached its end.
  bool Move(Voice& v, double seconds) const;
  bool CanPlay(const char* what) const;

  float volume_ = 1;
  float pitch_ = 1;
  std::optional<Voice> main_;
  std::vector<Voice> shots_;
};

}  // namespace sd
