#pragma once
// Systems: the engine's subsystems that take part in the frame (physics, animation, sound, the
// event system, scene loading, drawing).
//
// The program installs the systems it wants at start-up, each in the phases it takes part in with
// an explicit order (lower runs first within a phase; the standard places are named in
// sd::order), and hands them what they need:
//
//   World& w = World::Get();
//   w.Install<PhysicsWorld>({order::kPhysics});
//   w.Install<AudioSystem>({order::kAudio}, std::move(output));
//
// Components find their system with World::Need<S>(): a system the program did not install is one
// clear error in the log (once per kind), never a silent new one.
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sd {

enum class Phase : std::uint8_t {
  BeginFrame,      // after the input sample and the main-thread queue
  FixedStep,       // once per fixed step, after every FixedUpdate of the step
  PreUpdate,       // after Start, before Update
  PostUpdate,      // after Update, the due routines and delayed calls
  PostLateUpdate,  // after LateUpdate
  Render,          // only when the program draws (World::Render)
  EndFrame,        // after the deferred destroys
  Count
};

struct SystemSlot {
  Phase phase;
  int order = 0;
};

class System {
 public:
  virtual ~System() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void PreUpdate() {}
  virtual void PostUpdate() {}
  virtual void PostLateUpdate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
};

// Every system class names itself for messages: `static constexpr std::string_view kName = "...";`
template <class S>
concept SystemType = std::is_base_of_v<System, S> && requires {
  { S::kName } -> std::convertible_to<std::string_view>;
};

}  // namespace sd
