/*
 * Runs the start-up steps in turn and stops at the first that fails, with its message in `error`.
 * The steps hand each other no results: what they set up goes into the World, the game settings
 * and the text table, so their order is kept by the calls in Boot alone.
 */
#include "apps/common/Boot.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/runtime/GameSettings.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/TextTable.h"
#include "game/menus/StartScene.h"

namespace sd {

Booted Boot(BootOptions options) {
  Booted out;
  boot::InstallSystems(std::move(options.audio));
  if (options.own && !options.own(out.error)) {
    out.failure = 1;
    return out;
  }
  // Set ahead of the content steps, so that each early return below reports 2 without setting it;
  // only reaching the end turns it into 0.
  out.failure = 2;
  if (!boot::ReadSettings(options.locale, out.error)) return out;
  out.adverts = boot::InstallAdverts(options.adverts, options.advertRun, out.error);
  if (!out.adverts) return out;
  if (options.firstScene && !boot::LoadFirstScene(*options.firstScene, options.loadAsync, out.error)) {
    // The service was installed in the World by then; only the caller's pointer is cleared, to
    // keep null meaning a failed start.
    out.adverts = nullptr;
    return out;
  }
  out.failure = 0;
  return out;
}

namespace boot {

void InstallSystems(std::unique_ptr<AudioOutput> audio) { InstallStandardSystems({std::move(audio)}); }

bool ReadSettings(const std::optional<std::string>& locale, std::string& error) {
  if (!LoadGameSettings("settings.json", error)) return false;
  if (locale) TextTable::SetLanguage(TextTable::ForLocale(*locale));
  return true;
}

ads::AdsSystem* InstallAdverts(const ads::Overrides& changes, const ads::Options& run, std::string& error) {
  auto settings = ads::Settings::Load("ads.json", error);
  if (!settings) return nullptr;
  changes.ApplyTo(*settings);
  return &InstallAdverts(std::move(*settings), run);
}

ads::AdsSystem& InstallAdverts(ads::Settings settings, const ads::Options& run) {
  return World::Get().Install<ads::AdsSystem>({order::kAdverts}, std::move(settings), run);
}

bool LoadFirstScene(int buildIndex, bool async, std::string& error) {
  // `async` has no effect for a level: only build index 0 can take the spread-out load below,
  // which returns true as soon as it is asked for.
  if (buildIndex != 0) return StartScene::EnterLevelOnItsOwn(buildIndex, error);
  if (!async) return SceneManager::LoadNow(0, error);
  SceneManager::LoadSceneAsync(0);
  return true;
}

}  // namespace boot
}  // namespace sd
