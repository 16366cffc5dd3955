/*
 * Plays one main voice and any number of overlapping one-shots. Each voice's time is kept here,
 * while the output is only told to start, update or stop an id. Begin starts voices, Advance moves
 * them on and ends those that run out, and volume and pitch changes reach playing voices at once.
 * The source is listed with the audio system while enabled.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(AudioSource, sd::Behaviour)

void AudioSource::Register(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

namespace {
// One counter serves all sources, so their ids don't clash in the shared output.
int NextVoiceId() {
  static int next = 0;
  return ++next;
}
}  // namespace

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (main_) Settings(*main_);
  for (const Voice& s : shots_) Settings(s);
}

void AudioSource::setPitch(float p) {
  // Keeps time moving forward, so a voice that doesn't loop can end.
  pitch_ = p > 0 ? p : 0.01f;
  if (main_) Settings(*main_);
  for (const Voice& s : shots_) Settings(s);
}

void AudioSource::Settings(const Voice& v) const {
  Audio::Output().Update(v.id, {volume_ * v.scale, pitch_, v.loop});
}

AudioSource::Voice AudioSource::Begin(const std::shared_ptr<AudioClip>& c, float scale, bool looping) {
  Voice v;
  v.id = NextVoiceId();
  v.clip = c;
  v.scale = scale;
  v.loop = looping;
  Audio::Output().Start(v.id, c, {volume_ * scale, pitch_, looping});
  return v;
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning("AudioSource on '{}': cannot {} while the source is disabled or inactive", gameObject().path(),
               what);
  return false;
}

void AudioSource::Play() {
  // The old voice stops before the checks, so Play without a usable clip still ends it.
  if (main_) {
    Audio::Output().Stop(main_->id);
    main_.reset();
  }
  if (!clip || clip->sampleCount() == 0 || !CanPlay("play")) return;
  main_ = Begin(clip, 1, loop);
}

void AudioSource::Stop() {
  if (main_) Audio::Output().Stop(main_->id);
  main_.reset();
  for (const Voice& s : shots_) Audio::Output().Stop(s.id);
  shots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale) {
  if (!shot || shot->sampleCount() == 0 || !CanPlay("play a one-shot")) return;
  shots_.push_back(Begin(shot, std::clamp(volumeScale, 0.0f, 1.0f), false));
}

bool AudioSource::Move(Voice& v, double seconds) const {
  const double length = v.clip->length();
  // Time is in clip seconds: at pitch 2, half a second of play uses up one.
  v.time += seconds * pitch_;
  if (v.time < length) return true;
  if (!v.loop) return false;
  // Keeps the overshoot: 2.3 in a clip of 2 seconds becomes 0.3. Empty clips are refused before a
  // voice starts, so the length isn't zero.
  v.time = std::fmod(v.time, length);
  return true;
}

void AudioSource::Advance(double seconds) {
  if (main_) {
    // `loop` is a plain field without a setter, so a change is picked up here, before Move decides
    // whether the voice ends.
    if (main_->loop != loop) {
      main_->loop = loop;
      Settings(*main_);
    }
    if (!Move(*main_, seconds)) {
      Audio::Output().Stop(main_->id);
      main_.reset();
    }
  }
  for (auto it = shots_.begin(); it != shots_.end();) {
    if (Move(*it, seconds)) {
      ++it;
    } else {
      Audio::Output().Stop(it->id);
      it = shots_.erase(it);
    }
  }
}

void AudioSource::OnEnable() {
  if (auto* s = World::Get().Need<AudioSystem>()) s->Add(*this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* s = World::Get().Find<AudioSystem>()) s->Remove(*this);
}

}  // namespace sd
