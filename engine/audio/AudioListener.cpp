/*
 * Keeps one volume for the whole program, held to 0..1, and passes each change straight to the
 * current output.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(AudioListener, sd::Behaviour)
void AudioListener::Register(TypeBuilder<AudioListener>&) {}

void AudioListener::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  Audio::Output().SetMasterGain(volume_);
}

// Goes through the setter so the output is reset along with the stored value.
SD_ON_RESET(AudioListener, ResetOrder::Engine, [] { AudioListener::setVolume(1); })

}  // namespace sd
