#pragma once
// The start scene's loader without a progress bar: the first-run initialisation, then the
// highest open level.
#include "engine/core/Engine.h"

class levelloader : public sd::Behaviour {
  SD_COMPONENT(levelloader)

 public:
  void Start() override;

  // What both start-scene loaders do first: the first-run initialisation and the cap of the
  // stored highest open level at 29. Returns the build index to load: LevelMax + 1, or the last
  // scene of a build that has fewer levels.
  static int PrepareStart();
};
