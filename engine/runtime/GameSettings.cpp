#include "engine/runtime/GameSettings.h"

#include <charconv>
#include <utility>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/physics/Physics.h"
#include "engine/ui/TextTable.h"

namespace sd {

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
  if (auto it = s.find("texts"); it != s.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = file + ": field 'texts': expected the display-text table's file";
      return false;
    }
    if (!TextTable::Load(it->get<std::string>(), error)) return false;
  }
  if (!identifier.empty()) Application::SetIdentifier(identifier);
  for (auto& [layer, name] : layers) Physics::SetLayerName(layer, std::move(name));
  return true;
}

}  // namespace sd
