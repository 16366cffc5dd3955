#pragma once
// The engine systems every program of the game runs, in their phases and orders. A program calls
// InstallStandardSystems once at start-up (after ResetAll in tests and simulator runs) and adds
// its own (the renderer) beside them.
//
//   BeginFrame  0 event system (the pointer reaches the widgets first)
//              10 audio (sources move on by the frame's real time)
//   FixedStep   0 physics
//   PostUpdate  0 animation
//   EndFrame    0 scene loading
#include <memory>

#include "engine/audio/AudioOutput.h"

namespace sd {

struct StandardSystemsOptions {
  std::unique_ptr<AudioOutput> audio;  // null: silent
};

void InstallStandardSystems(StandardSystemsOptions options = {});

// ResetAll, then the standard systems: a fresh start for tests, benchmarks and simulator runs.
void FreshStart(StandardSystemsOptions options = {});

}  // namespace sd
