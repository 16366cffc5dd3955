#pragma once
// One reset for every piece of process-wide state.
//
// Whatever lives for the whole process (the world, settings caches, log sinks, every behaviour's
// published instance and other statics) registers, next to its definition, how to return to a
// fresh start:
//
//   SD_ON_RESET(gamemanager, ResetOrder::Game, [] { gamemanager::Instance = nullptr; })
//
// ResetAll() runs every registered reset, by ascending order and then registration order: tests
// and the simulator call it between runs so that nothing leaks from one into the next.
//
// What the world owns (time, input, the screen, the physics settings, the preference store: see
// Resource.h) needs no entry: the world's own reset ends it and begins a new one, whose resources
// are made afresh.
#include <functional>

namespace sd {

// Earlier groups reset first: the world goes first (its objects' OnDestroy hooks may still read
// the other state, its own resources among it), then the engine services, then the game's statics.
enum class ResetOrder { World = 0, Engine = 10, Services = 20, Game = 30 };

class Resets {
 public:
  // Returns a value so it can initialise a namespace-scope registrar.
  static bool Add(ResetOrder order, const char* name, std::function<void()> reset);
  static void RunAll();
  // For diagnostics and tests: how many resets are registered.
  static int count();
};

inline void ResetAll() { Resets::RunAll(); }

}  // namespace sd

#define SD_RESET_CAT2(a, b) a##b
#define SD_RESET_CAT(a, b) SD_RESET_CAT2(a, b)
// Registers a reset at static initialisation; NAME is for diagnostics, the rest is the function.
#define SD_ON_RESET(NAME, ORDER, ...)                                                                   \
  namespace {                                                                                           \
  [[maybe_unused]] const bool SD_RESET_CAT(sd_reset_, __LINE__) = ::sd::Resets::Add(::sd::ORDER, #NAME, \
                                                                                    __VA_ARGS__);       \
  }
