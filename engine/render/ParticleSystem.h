#pragma once
// A simple particle emitter (dust, confetti, win effects). It keeps its particles as data for
// the renderer: emitted at the object's position, moving in a cone around the object's up axis,
// pulled by gravity, removed when their lifetime ends.
//
// Playing: Play() starts (or resumes) emission; Stop() stops emitting and lets the live
// particles finish (or clears them with clear = true). With playOnAwake the system plays when
// its object becomes active. A non-looping system stops emitting after `duration` seconds.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace sd {

struct EmissionModule {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  int burstCount = 0;       // emitted at once each time the system starts playing
  static void Describe(RecordBuilder<EmissionModule>& r) {
    r.field("enabled", &EmissionModule::enabled)
        .field("rateOverTime", &EmissionModule::rateOverTime)
        .field("burstCount", &EmissionModule::burstCount);
  }
};

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0, lifetime = 1, size = 1;
  Color color;
};

class ParticleSystem : public Behaviour {
  SD_COMPONENT(ParticleSystem)

 public:
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white();
  float gravityModifier = 0;
  float coneAngle = 25;  // degrees either side of the up axis
  int maxParticles = 1000;
  EmissionModule emission;
  std::shared_ptr<Material> material;

  void Play();
  void Stop() { Stop(false); }
  void Stop(bool clear);
  void Clear() { particles_.clear(); }
  // Emits `count` particles at once, playing or not.
  void Emit(int count);
  // Advances the particles by `dt` seconds (the frame does this with the game's delta time).
  void Simulate(float dt);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emission.enabled; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }

  // Joins the render system (when the program draws) and plays when playOnAwake is set.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float Random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;
  float emitDebt_ = 0;
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace sd
