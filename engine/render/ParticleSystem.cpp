/*
 * Emits particles and moves them step by step. Update passes the frame time to Simulate, which
 * first ages and moves what lives, then drops the expired and only then emits, so new particles
 * are not aged until the next step. Play and Stop switch emission; living particles run out by
 * themselves unless Stop is told to clear them. Without a render system the simulation still runs.
 */
#include "engine/render/ParticleSystem.h"

#include <numbers>

#include "engine/render/RenderSystem.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(ParticleSystem, Behaviour)

void ParticleSystem::Register(TypeBuilder<ParticleSystem>& t) {
  t.field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("emission", &ParticleSystem::emission)
      .field("material", &ParticleSystem::material)
      .op("Play", &ParticleSystem::Play)
      .op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
}

void ParticleSystem::OnEnable() {
  if (auto* r = World::Get().Find<RenderSystem>()) r->Add(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (auto* r = World::Get().Find<RenderSystem>()) r->Remove(*this);
}

// Calling this while already playing changes nothing. The burst belongs to a start, so it does not
// repeat when the system loops.
void ParticleSystem::Play() {
  if (!playing_) {
    time_ = 0;
    emitDebt_ = 0;
    if (emission.enabled && emission.burstCount > 0) Emit(emission.burstCount);
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

float ParticleSystem::Random01() {
  seed_ = seed_ * 1664525u + 1013904223u;
  // The low bits of a generator like this repeat quickly, so they are dropped; the 24 bits left of
  // a 32-bit seed fit a float exactly and give a value from 0 to just below 1.
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
  // Most frames of a steady emitter have nothing to emit: the pose is then not worked out.
  if (count <= 0 || particleCount() >= maxParticles) return;
  const Vector3 origin = transform().position();
  const Quaternion rot = transform().rotation();
  for (int i = 0; i < count && particleCount() < maxParticles; ++i) {
    const float spread = coneAngle * math::kDeg2Rad * Random01();
    const float around = 2 * std::numbers::pi_v<float> * Random01();
    // The cone opens round the object's local +y, with coneAngle measured from the axis to the
    // edge.
    const Vector3 dir(std::sin(spread) * std::cos(around), std::cos(spread),
                      std::sin(spread) * std::sin(around));
    Particle p;
    p.position = origin;
    p.velocity = rot * dir * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  const Vector3 gravity(0, -9.81f * gravityModifier, 0);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  time_ += dt;
  if (emission.enabled) {
    // At 10 a second and steps of 0.016 s the debt grows by 0.16; the seventh step reaches 1.12,
    // emits one particle and keeps 0.12.
    emitDebt_ += emission.rateOverTime * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
  if (time_ >= duration) {
    if (loop)
      time_ -= duration;
    else
      playing_ = false;
  }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

}  // namespace sd
