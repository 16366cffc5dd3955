#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace sd {

void AudioSystem::Add(AudioSource& s) {
  Ref<AudioSource> r(&s);
  if (std::find(sources_.begin(), sources_.end(), r) == sources_.end()) sources_.push_back(r);
}

void AudioSystem::Remove(AudioSource& s) {
  Ref<AudioSource> r(&s);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), r), sources_.end());
}

void AudioSystem::BeginFrame() {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
  const double dt = Time::unscaledDeltaTime();
  for (const Ref<AudioSource>& r : std::vector<Ref<AudioSource>>(sources_))
    if (AudioSource* s = r.get(); s && s->isActiveAndEnabled()) s->Advance(dt);
}

}  // namespace sd
