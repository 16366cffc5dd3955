/*
 * Reads the settings through SceneManager, then checks the fields that concern other systems and
 * hands them on. The identifier, layer names and shadow mask wait in locals until the last check
 * has passed, so an error in a later field leaves those three as they were. The mask stays here
 * for ShadowGroundLayers to return.
 */
#include "engine/runtime/GameSettings.h"

#include <charconv>
#include <utility>
#include <vector>

#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/physics/Physics.h"
#include "engine/ui/TextTable.h"

namespace sd {

namespace {
int shadowGround = Physics::DefaultRaycastLayers;
}  // namespace

// Puts the mask back on a reset, so one run's settings don't leak into the next.
SD_ON_RESET(GameSettings, ResetOrder::Engine, [] { shadowGround = Physics::DefaultRaycastLayers; })

int ShadowGroundLayers() { return shadowGround; }

bool LoadGameSettings(const std::string& file, std::string& error) {
  if (!SceneManager::LoadSettings(file, error)) return false;
  const nlohmann::json& s = SceneManager::settings();
  std::string identifier;
  if (auto it = s.find("applicationIdentifier"); it != s.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = file + ": field 'applicationIdentifier': expected a non-empty text";
      return false;
    }
    identifier = it->get<std::string>();
  }
  std::vector<std::pair<int, std::string>> layers;
  if (auto it = s.find("layers"); it != s.end()) {
    if (!it->is_object()) {
      error = file + ": field 'layers': expected an object of layer number to name";
      return false;
    }
    for (auto& [key, value] : it->items()) {
      int layer = -1;
      auto r = std::from_chars(key.data(), key.data() + key.size(), layer);
      // from_chars stops at the first character it can't use, so the end pointer is compared too:
      // "3a" reads as 3 but is refused.
      if (r.ec != std::errc() || r.ptr != key.data() + key.size() || layer < 0 ||
          layer >= Physics::kLayerCount) {
        error = file + ": field 'layers." + key + "': the layer must be a number 0 to " +
                std::to_string(Physics::kLayerCount - 1);
        return false;
      }
      if (!value.is_string()) {
        error = file + ": field 'layers." + key + "': expected a layer name";
        return false;
      }
      layers.emplace_back(layer, value.get<std::string>());
    }
  }
  int ground = Physics::DefaultRaycastLayers;
  if (auto it = s.find("shadowsSkipLayers"); it != s.end()) {
    if (!it->is_array()) {
      error = file + ": field 'shadowsSkipLayers': expected a list of layer names";
      return false;
    }
    // A given list replaces the default instead of adding to it: an empty one lets shadows fall on
    // every layer.
    ground = Physics::AllLayers;
    for (size_t i = 0; i < it->size(); ++i) {
      const nlohmann::json& name = (*it)[i];
      const std::string field = file + ": field 'shadowsSkipLayers[" + std::to_string(i) + "]': ";
      if (!name.is_string()) {
        error = field + "expected a layer name";
        return false;
      }
      // A name this file gives, else one the layer already has.
      int layer = -1;
      // This file's names are not yet set in Physics, so they have to be searched here first.
      for (const auto& [number, named] : layers)
        if (named == name.get<std::string>()) layer = number;
      if (layer < 0) layer = Physics::NameToLayer(name.get<std::string>());
      if (layer < 0) {
        error = field + "no layer is named \"" + name.get<std::string>() + "\"";
        return false;
      }
      // Layer 3 clears bit 8 of the mask; naming a layer twice changes nothing more.
      ground &= ~(1 << layer);
    }
  }
  if (auto it = s.find("texts"); it != s.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = file + ": field 'texts': expected the display-text table's file";
      return false;
    }
    // Loaded after the other fields are checked, so a mistake in them stops before the tables are
    // touched.
    if (!TextTable::Load(it->get<std::string>(), error)) return false;
  }
  // Without the field the current identifier stays, whereas a missing skip list puts the mask back
  // to its default.
  if (!identifier.empty()) Application::SetIdentifier(identifier);
  shadowGround = ground;
  for (auto& [layer, name] : layers) Physics::SetLayerName(layer, std::move(name));
  return true;
}

}  // namespace sd
