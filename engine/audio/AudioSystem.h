#pragma once
// Moves every enabled audio source on by the frame's real (unscaled) time, at the start of each
// frame, so a clip started in a frame is heard from that frame on and ends on time.
#include <vector>

#include "engine/core/World.h"

namespace sd {

class AudioSource;

class AudioSystem : public System {
 public:
  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  void BeginFrame() override;

 private:
  std::vector<Ref<AudioSource>> sources_;
};

}  // namespace sd
