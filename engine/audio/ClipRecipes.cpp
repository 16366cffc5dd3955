/*
 * Links clip names to the code that makes their samples. Add fills one shared map, and a loader
 * registered at start-up sends asset loads for AudioClip to Make, which looks the name up and
 * builds a new clip. When Make finds nothing, the loader lists the registered names in its error.
 */
#include "engine/audio/ClipRecipes.h"

#include <map>

#include "engine/core/Log.h"

namespace sd {

namespace {

struct Entry {
  int sampleRate;
  ClipRecipes::Recipe recipe;  // or, with a length known beforehand:
  size_t sampleCount = 0;
  ClipRecipes::Render render;
};

std::map<std::string, Entry>& Recipes() {
  // Built on first use, so static initialisers in other source files can add recipes whatever
  // order they run in.
  static std::map<std::string, Entry> recipes;
  return recipes;
}

[[maybe_unused]] const bool registered = [] {
  Assets::RegisterLoader<AudioClip>([](const std::string& name, std::string& error) {
    auto clip = ClipRecipes::Make(name);
    if (!clip) {
      std::string known;
      for (const std::string& n : ClipRecipes::Names()) known += (known.empty() ? "" : ", ") + n;
      error = "no audio clip named \"" + name + "\" (known: " + (known.empty() ? "none" : known) + ")";
    }
    return clip;
  });
  return true;
}();

}  // namespace

void ClipRecipes::Add(const std::string& name, int sampleRate, Recipe recipe) {
  if (!Recipes().emplace(name, Entry{sampleRate, std::move(recipe)}).second)
    Log::Error("audio clip \"{}\" is registered twice; the first recipe stays", name);
}

void ClipRecipes::Add(const std::string& name, int sampleRate, size_t sampleCount, Render render) {
  if (!Recipes().emplace(name, Entry{sampleRate, nullptr, sampleCount, std::move(render)}).second)
    Log::Error("audio clip \"{}\" is registered twice; the first recipe stays", name);
}

std::vector<std::string> ClipRecipes::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Recipes()) names.push_back(name);
  return names;
}

std::shared_ptr<AudioClip> ClipRecipes::Make(const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) return nullptr;
  const Entry& e = it->second;
  // A render function is passed on to the clip along with the sample count; a plain recipe runs
  // right here.
  auto clip = e.render ? std::make_shared<AudioClip>(e.sampleRate, e.sampleCount, e.render)
                       : std::make_shared<AudioClip>(e.sampleRate, e.recipe());
  clip->name = name;
  return clip;
}

}  // namespace sd
