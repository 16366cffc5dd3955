// The panel framework and the small panels: hide actions, the confirm dialog, the volume sliders
// and the pause panel.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/FrameBase.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/PausePanel.h"
#include "game/menus/SettingPanel.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "tests/menus/MenuFixture.h"

namespace {

using menus_test::MenuFixture;

using Panels = MenuFixture;

// Drives the panels by direct calls and by button clicks, then checks the stored hide actions, the
// live volumes, the preference store and the time scale. The first test builds a bare FrameBase;
// the others use the panels of the root that MakeRoot creates. Whether a frame has run since Show
// matters throughout, because a panel's first frame wires its buttons, so adding or dropping a
// Frame() changes what a test proves. The PauseInALevel tests add adverts and a small level, and
// count scene loads to see when a reload really happens.
TEST_F(Panels, EveryHideRunsTheStoredActionUntilAnotherShowReplacesIt) {
  sd::GameObject* go = sd::World::Get().CreateObject("Help");
  auto* panel = go->AddComponent<FrameBase>();
  int hides = 0;
  panel->Show([&] { ++hides; });
  EXPECT_TRUE(go->activeSelf());
  panel->Hide();
  panel->Hide();
  EXPECT_EQ(hides, 2) << "hiding twice without a show between runs the action twice";
  EXPECT_FALSE(go->activeSelf());
  // If Show kept the earlier action when given an empty one, the Hide below would bring the count
  // to 3.
  panel->Show(nullptr);
  panel->Hide();
  EXPECT_EQ(hides, 2) << "an empty action replaces the earlier one";
}

TEST_F(Panels, TheCloseButtonIsTheOnlyListenerAndHidesThroughTheOverrideChain) {
  MakeRoot();
  SettingPanel& settings = *root().settingPanel;
  auto* close =
      sd::World::Get().Find("DontDestroy/settingPanel/Box/btnClose", true)->GetComponent<sd::Button>();
  int stray = 0;
  // Added before the panel has had a frame, so the wiring in its first frame has something to
  // drop.
  close->onClick.AddListener([&] { ++stray; });
  settings.Show(nullptr);
  Frame();  // the first frame wires the close button, dropping what was there
  // The store holds 0.5 at this point, so reading 0.2 after the click shows that the button
  // reached the Hide that saves the sliders, not just the base one.
  settings.sliderMusic->setValue(0.2f);
  ASSERT_TRUE(Click("DontDestroy/settingPanel/Box/btnClose"));
  EXPECT_EQ(stray, 0);
  EXPECT_FALSE(Shown("DontDestroy/settingPanel"));
  EXPECT_FLOAT_EQ(DataCache::MusicVolum(), 0.2f) << "the settings panel's own Hide ran";
}

TEST_F(Panels, ConfirmAnswersRunTheirActionThenHideAndTheCloseButtonRunsNeither) {
  MakeRoot();
  PanelConfirm& confirm = *root().confirmPanel;
  int yes = 0, no = 0;
  confirm.ShowConfirm(
      "Title", "Content", [&] { ++yes; }, [&] { ++no; });
  Frame();
  EXPECT_EQ(confirm.txtTitle->text, "Title");
  EXPECT_EQ(confirm.txtContent->text, "Content");
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnClose"));
  EXPECT_EQ(yes + no, 0);
  EXPECT_FALSE(Shown("DontDestroy/confirmPanel"));

  confirm.ShowConfirm(
      "Title", "Content", [&] { ++yes; }, nullptr);
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnNo"));
  EXPECT_EQ(yes + no, 0) << "no action: the no button only hides";
  EXPECT_FALSE(Shown("DontDestroy/confirmPanel"));

  // The counters are not reset between rounds, so yes ends at 1 only if the close button and the
  // empty no before it ran nothing.
  confirm.ShowConfirm(
      "Title", "Content", [&] { ++yes; }, [&] { ++no; });
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnYes"));
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnYes") == false) << "hidden after the answer";
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
}

TEST_F(Panels, TheNoticeShowsItsTextUntilItsCloseButton) {
  MakeRoot();
  root().noticePanel->ShowNotice("Not enough coins.\nWatch video to collect coins.", nullptr);
  Frame();
  EXPECT_EQ(root().noticePanel->noticeTx->text, "Not enough coins.\nWatch video to collect coins.");
  ASSERT_TRUE(Click("DontDestroy/noticePanel/Box/btnClose"));
  EXPECT_FALSE(Shown("DontDestroy/noticePanel"));
}

TEST_F(Panels, SlidersStartFromTheStoreChangeTheLiveVolumeAndAreStoredOnlyWhenThePanelHides) {
  MakeRoot();
  SettingPanel& settings = *root().settingPanel;
  settings.Show(nullptr);
  Frame();
  EXPECT_FLOAT_EQ(settings.sliderMusic->value(), 0.5f);
  EXPECT_FLOAT_EQ(settings.sliderSound->value(), 0.8f);
  settings.sliderMusic->setValue(0.25f);
  settings.sliderSound->setValue(0.1f);
  // One slider drives two sources: music sets the background and in-game tracks, sound sets the
  // effects and the player.
  Frames(3);
  EXPECT_FLOAT_EQ(sound().audioBackGround->volume(), 0.25f) << "audible at once";
  EXPECT_FLOAT_EQ(sound().audioInGame->volume(), 0.25f);
  EXPECT_FLOAT_EQ(sound().audioFX->volume(), 0.1f);
  EXPECT_FLOAT_EQ(sound().audioPlayer->volume(), 0.1f);
  EXPECT_FLOAT_EQ(DataCache::MusicVolum(), 0.5f) << "not stored while the panel is open";
  settings.Hide();
  EXPECT_FLOAT_EQ(DataCache::MusicVolum(), 0.25f);
  EXPECT_FLOAT_EQ(DataCache::SoundVolum(), 0.1f);
}

TEST_F(Panels, PanelsPlaceTheirSlidersFromTheStoreAtEveryOpeningAndAHideBeforeTheFirstFrameStoresNothing) {
  MakeRoot();
  PausePanel& pause = *root().pausePanel;
  pause.Show(nullptr);
  // The panel has not had its first frame, so its sliders do not yet stand for the stored volumes;
  // saving them here would overwrite 0.5 and 0.8.
  pause.Hide();  // shown and closed within one frame: nothing is stored
  EXPECT_FLOAT_EQ(DataCache::MusicVolum(), 0.5f);
  EXPECT_FLOAT_EQ(DataCache::SoundVolum(), 0.8f);
  // This full opening gets the pause panel past its first frame, so the opening further down is a
  // repeated one and cannot lean on first-frame work to read the store.
  pause.Show(nullptr);
  Frame();
  pause.Hide();

  // The settings panel changes the volume while the pause panel is closed: the pause panel's
  // next opening shows it and its closing keeps it.
  SettingPanel& settings = *root().settingPanel;
  settings.Show(nullptr);
  Frame();
  settings.sliderMusic->setValue(0.3f);
  settings.Hide();
  pause.Show(nullptr);
  Frame();
  EXPECT_FLOAT_EQ(pause.sliderMusic->value(), 0.3f);
  // Hide saves what the slider holds, so a slider left at the old 0.5 would undo the 0.3 chosen in
  // the settings.
  pause.Hide();
  EXPECT_FLOAT_EQ(DataCache::MusicVolum(), 0.3f);
  DataCache::MusicVolum(0.9f);
  // No frame runs before the check, so on a repeated opening Show itself has to place the sliders.
  settings.Show(nullptr);
  EXPECT_FLOAT_EQ(settings.sliderMusic->value(), 0.9f) << "read again at its second opening";
}

TEST_F(Panels, TheFirstPauseFreezesTheRaceAndSilencesTheRunnerBeforeItsFirstFrame) {
  MakeRoot();
  sound().SetSoundPlayer(SoundPlayerState::run, true);
  ASSERT_TRUE(sound().audioPlayer->isPlaying());
  PausePanel& pause = *root().pausePanel;
  int hides = 0;
  pause.Show([&] { ++hides; });
  // No frame has run since Show, so the freeze and the silence checked below come from Show and
  // not from first-frame work.
  EXPECT_FALSE(pause.started());
  EXPECT_EQ(sd::Time::timeScale(), 0);
  EXPECT_FALSE(sound().audioPlayer->isPlaying());
  // Frames still run at time scale 0: they let the panel wire its close button, and its
  // first-frame work must not lift the freeze.
  Frames(2);
  EXPECT_EQ(sd::Time::timeScale(), 0) << "still frozen while shown";
  ASSERT_TRUE(Click("DontDestroy/pausePanel/Box/btnClose"));
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(sd::Time::timeScale(), 1);
}

// The pause panel's replay and home inside a small level scene, with adverts that load at once.
class PauseInALevel : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    InstallAds(0.05);
    MakeRoot();
    sd::SceneManager::SetBuildList(
        {"scenes/start.json", std::string(SD_SOURCE_DIR) + "/tests/menus/data/scenes/level.json"});
    sd::SceneManager::SetLoadedObserver([this](int) { ++loads; });
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadNow(1, error)) << error;
    // The observer was set before the level was loaded, so the count is cleared here and the tests
    // see only their own reloads.
    loads = 0;
    // Ten frames of 1/60 s make about 0.17 s, well past the 0.05 s load latency.
    Frames(10);  // both adverts load
    // Taken after the load because it points into the level scene; do not use it once a test has
    // reloaded the level.
    hud = canvasmanager::Instance.get();
    ASSERT_TRUE(hud);
  }
  sd::ads::AdsSystem& sdk() { return *sd::World::Get().Find<sd::ads::AdsSystem>(); }
  int loads = 0;
  canvasmanager* hud = nullptr;
};

TEST_F(PauseInALevel, ReplayHidesAndUnfreezesBeforeTheAdvertAndReloadsOnlyOnceItCloses) {
  PausePanel& pause = *root().pausePanel;
  // The hide action brings the HUD back, so finding uIPanel active while the interstitial is up
  // shows that the action ran without waiting for the advert to close.
  pause.Show([this] { hud->uIPanel->SetActive(true); });
  Frame();
  ASSERT_TRUE(Click("DontDestroy/pausePanel/Box/btnReplay"));
  EXPECT_FALSE(Shown("DontDestroy/pausePanel"));
  EXPECT_EQ(sd::Time::timeScale(), 1);
  EXPECT_TRUE(hud->uIPanel->activeSelf()) << "the HUD is back before the advert";
  EXPECT_TRUE(sdk().overlay().has_value()) << "the interstitial is up";
  // Adverts last one second. These 10 frames reach about 0.17 s, so it is still up; the 70 below
  // bring the total to about 1.33 s, when it has closed and the single reload has followed.
  Frames(10);
  EXPECT_EQ(loads, 0) << "no reload while the advert is on screen";
  Frames(70);
  EXPECT_FALSE(sdk().overlay().has_value());
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(gamemanager::levelRepeat);
  EXPECT_TRUE(gamemanager::IsPlayGame) << "replay: the race starts at once";
}

TEST_F(PauseInALevel, HomeSwapsTheMusicAndReloadsToTheHomeMenu) {
  // With the advert object gone before the button is used, home has no advert to wait for and one
  // frame is enough for the reload.
  sd::World::Get().DestroyImmediate(&sd::World::Get().Find("DontDestroy/AdmobAds")->transform().gameObject());
  // Started by hand so that finding it stopped later proves a swap rather than a track that never
  // played.
  sound().audioInGame->Play();
  PausePanel& pause = *root().pausePanel;
  pause.Show(nullptr);
  pause.OnButtonHome();
  EXPECT_TRUE(sound().audioBackGround->isPlaying());
  EXPECT_FALSE(sound().audioInGame->isPlaying());
  EXPECT_EQ(sd::Time::timeScale(), 1);
  Frame();
  EXPECT_EQ(loads, 1) << "no advert service: at once";
  EXPECT_FALSE(gamemanager::IsPlayGame) << "home: the level waits on its menu";
}

}  // namespace
