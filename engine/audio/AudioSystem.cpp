/*
 * Hands each frame's unscaled time to the registered sources that are active and enabled; the
 * others stay registered but are not advanced.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace sd {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output_(output ? std::move(output) : std::make_unique<SilentOutput>()) {
  // Gives the new output the listener volume already in force.
  output_->SetMasterGain(AudioListener::volume());
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Add(AudioSource& s) { sources_.Add(s); }
void AudioSystem::Remove(AudioSource& s) { sources_.Remove(s); }

void AudioSystem::BeginFrame() {
  const double dt = Time::unscaledDeltaTime();
  sources_.ForEach([dt](AudioSource& s) {
    if (s.isActiveAndEnabled()) s.Advance(dt);
  });
}

}  // namespace sd
