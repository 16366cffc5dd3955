#pragma once
// Sound: owns the output the program chose and moves every enabled audio source on by the frame's
// real (unscaled) time at the start of each frame, so a clip started in a frame is heard from that
// frame on and ends on time. Install it in Phase::BeginFrame.
#include <memory>

#include "engine/audio/AudioOutput.h"
#include "engine/core/ComponentList.h"
#include "engine/core/World.h"

namespace sd {

class AudioSource;

class AudioSystem : public System {
 public:
  static constexpr std::string_view kName = "audio";
  // A null output plays silently.
  explicit AudioSystem(std::unique_ptr<AudioOutput> output = nullptr);
  ~AudioSystem() override;

  AudioOutput& output() { return *output_; }
  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  void BeginFrame() override;

 private:
  std::unique_ptr<AudioOutput> output_;
  ComponentList<AudioSource> sources_;
};

}  // namespace sd
