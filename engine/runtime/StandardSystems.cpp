/*
 * Installs the engine systems into the one World, each under its phase and its order within that
 * phase, optionally after a full reset.
 */
#include "engine/runtime/StandardSystems.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/EventSystem.h"

namespace sd {

void InstallStandardSystems(StandardSystemsOptions options) {
  World& w = World::Get();
  w.Install<EventSystem>({{Phase::BeginFrame, 0}});
  w.Install<AudioSystem>({{Phase::BeginFrame, 10}}, std::move(options.audio));
  w.Install<PhysicsWorld>({{Phase::FixedStep, 0}});
  w.Install<AnimationSystem>({{Phase::PostUpdate, 0}});
  w.Install<SceneSystem>({{Phase::EndFrame, 0}});
}

void FreshStart(StandardSystemsOptions options) {
  ResetAll();
  // The options own the audio output through a unique_ptr, so they can only be moved on.
  InstallStandardSystems(std::move(options));
}

}  // namespace sd
