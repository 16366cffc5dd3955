#pragma once
// The engine systems every program of the game runs, in their phases and orders. A program calls
// InstallStandardSystems once at start-up (after ResetAll in tests and simulator runs) and adds
// its own (the renderer, the advert service) beside them, in the places named here.
#include <memory>

#include "engine/audio/AudioOutput.h"
#include "engine/core/System.h"

namespace sd {

// Where each system runs in the frame.
namespace order {
inline constexpr SystemSlot kEvents{Phase::BeginFrame, 0};    // the pointer reaches the widgets first
inline constexpr SystemSlot kAudio{Phase::BeginFrame, 10};    // sources move on by the frame's real time
inline constexpr SystemSlot kAdverts{Phase::BeginFrame, 20};  // the advert service's events, after the input
inline constexpr SystemSlot kPhysics{Phase::FixedStep, 0};
inline constexpr SystemSlot kAnimation{Phase::PostUpdate, 0};
inline constexpr SystemSlot kScenes{Phase::EndFrame, 0};  // scene loading
}  // namespace order

struct StandardSystemsOptions {
  std::unique_ptr<AudioOutput> audio;  // null: silent
};

void InstallStandardSystems(StandardSystemsOptions options = {});

// ResetAll, then the standard systems: a fresh start for tests, benchmarks and simulator runs.
void FreshStart(StandardSystemsOptions options = {});

}  // namespace sd
