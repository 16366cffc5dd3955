/*
 * Installs the engine's systems in the one World, each in its slot from the order namespace,
 * either on top of what is there or after a full reset.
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
  w.Install<EventSystem>({order::kEvents});
  w.Install<AudioSystem>({order::kAudio}, std::move(options.audio));
  w.Install<PhysicsWorld>({order::kPhysics});
  w.Install<AnimationSystem>({order::kAnimation});
  w.Install<SceneSystem>({order::kScenes});
}

void FreshStart(StandardSystemsOptions options) {
  ResetAll();
  // The options own the audio output through a unique_ptr, so they can only be moved.
  InstallStandardSystems(std::move(options));
}

}  // namespace sd
