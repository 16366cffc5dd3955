#pragma once
// How every program starts the game, in this order:
//
//   1. the engine's standard systems (with the program's sound output), then the program's own
//      (its renderer, its store, the screen's size);
//   2. the game's settings (settings.json), then the display texts' language;
//   3. the advert service as ads.json says, with the run's changes;
//   4. the first scene.
//
// Boot does all of it. A program that must spread start-up over frames (the web page keeps each
// of its frames short) or that does more between the steps (the scripted runs) calls the steps
// itself, in the same order.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/AdSettings.h"
#include "engine/ads/AdsSystem.h"
#include "engine/audio/AudioOutput.h"

namespace sd {

struct BootOptions {
  std::unique_ptr<AudioOutput> audio;  // null: silent
  // The program's own systems, right after the standard ones; false with `error` set when they
  // cannot be installed.
  std::function<bool(std::string& error)> own;
  // The display texts' language (a locale such as "es_ES.UTF-8" or "es-ES"); the game's default
  // when absent. The player's own choice, once made, wins when the start scene loads.
  std::optional<std::string> locale;
  ads::Overrides adverts;             // changes to ads.json for this run
  ads::Options advertRun;             // the advert stand-in's seed, closing and thread
  std::optional<int> firstScene = 0;  // a build index; none when absent
  bool loadAsync = false;             // the first scene loads over the coming frames
};

struct Booted {
  ads::AdsSystem* adverts = nullptr;  // null when start-up failed
  // What failed: 1 the program's own systems, 2 the game's content (the settings, ads.json, the
  // first scene); 0 when start-up went well.
  int failure = 0;
  std::string error;
  explicit operator bool() const { return failure == 0; }
};

Booted Boot(BootOptions options);

namespace boot {

// Step 1.
void InstallSystems(std::unique_ptr<AudioOutput> audio);
// Step 2: false with the file and the field named in `error`.
bool ReadSettings(const std::optional<std::string>& locale, std::string& error);
// Step 3: the service, or null with `error` set when ads.json is wrong.
ads::AdsSystem* InstallAdverts(const ads::Overrides& changes, const ads::Options& run, std::string& error);
// The advert service with settings of the caller's own (tests), in its place in the frame.
ads::AdsSystem& InstallAdverts(ads::Settings settings, const ads::Options& run);
// Step 4: build index 0 is the start scene, as a fresh launch; a level starts with the start
// scene's persistent root and loads after one frame. With `async` the start scene loads over the
// coming frames.
bool LoadFirstScene(int buildIndex, bool async, std::string& error);

}  // namespace boot
}  // namespace sd
