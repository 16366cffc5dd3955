#pragma once
// The ears of the scene, usually on the camera. Game sounds are not placed in space, so it only
// carries the overall volume.
#include "engine/core/Component.h"

namespace sd {

class AudioListener : public Behaviour {
  SD_COMPONENT(AudioListener)
 public:
  // Overall volume of all sound, 0..1.
  static float volume() { return volume_; }
  static void setVolume(float v);

 private:
  static inline float volume_ = 1;
};

}  // namespace sd
