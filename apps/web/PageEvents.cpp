#include "apps/web/PageEvents.h"

#include <iostream>

#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"

namespace sd::web {

PageEvents::PageEvents() : log_(&std::cout) {
  for (auto& [name, make] : sim::ObserverFactories()) observers_.push_back(make());
  SceneManager::SetLoadedObserver([this](int index) {
    nlohmann::json fields = {{"index", index}};
    // Runs before the Emit, so fields the observers add are logged too.
    for (auto& ob : observers_) ob->SceneLoaded(index, fields);
    log_.Emit("scene_loaded", fields);
    loaded_ = index;
  });
  SceneManager::SetFailedObserver([this](int index, const std::string& message) {
    log_.Emit("error", {{"message", "scene " + std::to_string(index) + " refused: " + message}});
  });
  PlayerPrefs::SetWriteObserver([this](const std::string& key, const PrefValue& v) {
    nlohmann::json value;
    std::visit([&](const auto& x) { value = x; }, v);
    log_.Emit("prefs", {{"key", key}, {"value", value}});
  });
}

PageEvents::~PageEvents() {
  // The callbacks hold this object's pointer, so they must not outlive it.
  PlayerPrefs::SetWriteObserver(nullptr);
  SceneManager::SetLoadedObserver(nullptr);
  SceneManager::SetFailedObserver(nullptr);
}

// A scene switches at the end of a frame, or between two frames while the game waits for it: its
// first picture is the next frame's.
void PageEvents::BeforeFrame() {
  drawn_ = loaded_;
  loaded_ = -1;
}

void PageEvents::AfterFrame() {
  for (auto& ob : observers_) ob->AfterFrame(log_);
  if (drawn_ >= 0 && interactive_) interactive_(drawn_);
  drawn_ = -1;
}

}  // namespace sd::web
