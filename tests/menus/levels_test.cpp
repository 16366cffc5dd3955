// The level grid, choosing a level, and the start scene's loaders.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonLevel.h"
#include "game/menus/LevelPanel.h"
#include "game/menus/LoadingPanel.h"
#include "game/menus/levelloader.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"
#include "tests/menus/MenuFixture.h"

namespace {

using menus_test::MenuFixture;

// One small scene serves as every level, so the tests tell levels apart by build index alone.
const std::string kLevel = std::string(SD_SOURCE_DIR) + "/tests/menus/data/scenes/level.json";

// A build list of the start scene and `levels` small levels.
void BuildList(int levels) {
  // The start scene takes index 0, so level N has build index N: BuildList(6) makes a list of
  // seven entries, indices 0 to 6.
  std::vector<std::string> list{"scenes/start.json"};
  for (int i = 0; i < levels; ++i) list.push_back(kLevel);
  sd::SceneManager::SetBuildList(list);
}

class LevelGrid : public MenuFixture {
 protected:
  // Needs MakeRoot first. The buttons do not exist until the frame has run, so LevelButtons may
  // only be read after this returns.
  LevelPanel& OpenGrid() {
    LevelPanel& panel = *root().levelPanel;
    panel.Show(nullptr);
    Frame();  // the grid is built at the panel's first frame
    return panel;
  }
  static int OpenCount(const LevelPanel& p) {
    int n = 0;
    // Adds one for each button that exists and is not locked; an empty slot counts as not open.
    for (const auto& b : p.LevelButtons) n += b && !b->isLock;
    return n;
  }
};

struct LockCase {
  int levelMax, open;
};
class GridLocks : public LevelGrid, public ::testing::WithParamInterface<LockCase> {};

TEST_P(GridLocks, LevelNIsOpenExactlyWhenLevelMaxReachesNMinusOne) {
  DataCache::ActiveData();
  // Stored before the root is made, so that the grid is built from this value.
  DataCache::LevelMax(GetParam().levelMax);
  MakeRoot();
  LevelPanel& panel = OpenGrid();
  ASSERT_EQ(panel.LevelButtons.size(), 30u);
  EXPECT_EQ(OpenCount(panel), GetParam().open);
  for (size_t i = 0; i < 30; ++i) {
    const ButtonLevel& b = *panel.LevelButtons[i];
    // The index counts from 0 and the level from 1. With LevelMax 5 six buttons are open, so index
    // 5 (level 6) is open and index 6 (level 7) is locked. The count stops at the 30 buttons there
    // are, which is why 29, 30 and 100 all give 30.
    EXPECT_EQ(b.isLock, static_cast<int>(i) >= GetParam().open) << "level " << i + 1;
    EXPECT_EQ(b.levelbtn->GetComponent<sd::Image>()->sprite, b.isLock ? b.lockSp : b.unlockSp);
  }
}

INSTANTIATE_TEST_SUITE_P(LevelMax, GridLocks,
                         ::testing::Values(LockCase{0, 1}, LockCase{5, 6}, LockCase{29, 30}, LockCase{30, 30},
                                           LockCase{100, 30}));

TEST_F(LevelGrid, TwentyButtonsGoToTheFirstPageAndTheRestToTheSecond) {
  MakeRoot();
  LevelPanel& panel = OpenGrid();
  const auto& b = panel.LevelButtons;
  // The split falls between index 19 and index 20, so level 21 is the first on the second page,
  // and the 30 buttons divide into 20 and 10.
  EXPECT_EQ(b[19]->transform().parent(), panel.LevelTran[0].get());
  EXPECT_EQ(b[20]->transform().parent(), panel.LevelTran[1].get());
  EXPECT_EQ(b[20]->txtLevel->text, "21");
  EXPECT_EQ(b[20]->index, 20);
  EXPECT_EQ(panel.LevelTran[0]->childCount(), 20);
  EXPECT_EQ(panel.LevelTran[1]->childCount(), 10);

  // The two pages are a pager with its buttons and label.
  auto* label = sd::World::Get().Find("DontDestroy/levelPanel/Box/PageNumber")->GetComponent<sd::Text>();
  EXPECT_EQ(label->text, "1/2");
  ASSERT_TRUE(Click("DontDestroy/levelPanel/Box/btnNext"));
  EXPECT_EQ(label->text, "2/2");
}

TEST_F(LevelGrid, ALevelWonWhileThePanelWasClosedIsOpenAtTheNextOpening) {
  MakeRoot();
  LevelPanel& panel = OpenGrid();
  panel.Hide();
  DataCache::LevelMax(3);
  panel.Show(nullptr);
  // LevelMax 3 opens levels 1 to 4. No frame is stepped after Show, so the refresh has to happen
  // inside Show itself; index 3 is the button that changed last.
  EXPECT_EQ(OpenCount(panel), 4);
  EXPECT_EQ(panel.LevelButtons[3]->levelbtn->GetComponent<sd::Image>()->sprite,
            panel.LevelButtons[3]->unlockSp);
  DataCache::LevelMax(0);
  panel.Show(nullptr);
  EXPECT_EQ(OpenCount(panel), 4) << "the refresh never locks a button again";
}

TEST_F(LevelGrid, OpenAllStoresOneHundredAndOpensEveryButtonAndOpenLevelStoresItsLevel) {
  MakeRoot();
  LevelPanel& panel = OpenGrid();
  panel.OpenAll();
  EXPECT_EQ(DataCache::LevelMax(), 100);
  EXPECT_EQ(OpenCount(panel), 30);
  panel.OpenLevel(7);
  EXPECT_EQ(DataCache::LevelMax(), 7) << "stored also when lower";
}

TEST_F(LevelGrid, ALockedLevelIgnoresTheClickAndAnOpenOneStartsItsRaceAtOnce) {
  // Six levels, so that level 6 has a scene to load and only its lock can stop the click.
  BuildList(6);
  DataCache::ActiveData();
  // Opens levels 1 to 5, which makes Level6 the first locked button and Level5 the last open one.
  DataCache::LevelMax(4);
  MakeRoot();
  std::string error;
  ASSERT_TRUE(sd::SceneManager::LoadNow(1, error)) << error;
  canvasmanager* hud = canvasmanager::Instance.get();
  hud->menuPanel->SetActive(false);
  bool hidden = false;
  root().levelPanel->Show([&] { hidden = true; });
  Frame();
  // Both statics are set to values a new race must clear, so that the checks can tell a reset from
  // a value that was never touched.
  gamemanager::levelRepeat = true;
  gamemanager::killedno = 1;

  ASSERT_TRUE(Click("Level6"));  // locked: the click reaches it and does nothing
  Frame();
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 1);
  EXPECT_TRUE(gamemanager::levelRepeat) << "statics untouched";
  EXPECT_TRUE(Shown("DontDestroy/levelPanel"));

  ASSERT_TRUE(Click("Level5"));
  // Read before the next frame, while the old level is still loaded and hud still points at its
  // canvas. The click has already set the statics and hidden the panel; the scene itself changes
  // only in the frame below.
  EXPECT_EQ(hud->levelNo, 5);
  EXPECT_FALSE(gamemanager::levelRepeat);
  EXPECT_EQ(gamemanager::killedno, 0);
  EXPECT_TRUE(gamemanager::IsPlayGame);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(Shown("DontDestroy/levelPanel")) << "the persistent panel does not stay over the new level";
  Frame();
  EXPECT_EQ(sd::SceneManager::activeBuildIndex(), 5);
}

// ---- the start scene ----------------------------------------------------------------------------

struct StartCase {
  int stored;  // -1: a fresh install
  int loads;   // the build index loaded
  int storedAfter;
};
class StartRules : public MenuFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartRules, FirstRunThenTheCapAtTwentyNineThenLevelMaxPlusOne) {
  BuildList(30);
  // A negative value leaves the store untouched, so that PrepareStart meets a first run.
  if (GetParam().stored >= 0) {
    DataCache::ActiveData();
    DataCache::LevelMax(GetParam().stored);
  }
  int writes = 0;
  // Set after the value above is stored, so only the writes of PrepareStart are counted. The
  // lambda refers to a local, which is why the observer is removed before the test ends.
  sd::PlayerPrefs::SetWriteObserver(
      [&](const std::string& key, const sd::PrefValue&) { writes += key == "LevelMax"; });
  EXPECT_EQ(levelloader::PrepareStart(), GetParam().loads);
  EXPECT_EQ(DataCache::LevelMax(), GetParam().storedAfter);
  // No write is expected for a stored value from 0 to 29 and exactly one otherwise: the first run
  // stores 0, and 30 or 100 is brought down to 29. Level 30 is then loaded, since 29 + 1 = 30.
  EXPECT_EQ(writes, GetParam().stored == 29 || (GetParam().stored >= 0 && GetParam().stored < 29) ? 0 : 1);
  EXPECT_EQ(DataCache::GetSkinState(-3), 2) << "the first-run initialisation has run";
  sd::PlayerPrefs::SetWriteObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(LevelMax, StartRules,
                         ::testing::Values(StartCase{-1, 1, 0}, StartCase{5, 6, 5}, StartCase{29, 30, 29},
                                           StartCase{30, 30, 29}, StartCase{100, 30, 29}));

TEST_F(MenuFixture, ABuildWithFewerLevelsStartsOnItsLastLevel) {
  BuildList(2);
  DataCache::ActiveData();
  DataCache::LevelMax(5);
  // LevelMax 5 asks for level 6, but the list ends at index 2. Only the loaded level is limited;
  // the stored progress stays at 5.
  EXPECT_EQ(levelloader::PrepareStart(), 2);
  EXPECT_EQ(DataCache::LevelMax(), 5);
}

TEST_F(MenuFixture, TheLoadingBarFollowsTheAsynchronousLoadFrameByFrame) {
  sd::SceneManager::SetBuildList({"scenes/start.json", "scenes/levels/dev.json"});
  sd::LogCapture log;
  auto r = sd::SceneLoader::Load("scenes/start.json");
  ASSERT_TRUE(r.ok) << r.message();
  sd::Slider* bar = sd::World::Get().Find("LoadingCanvas/Loading/progess")->GetComponent<sd::Slider>();
  std::vector<float> shown;
  // The limit of 20 frames turns a load that never finishes into a failure instead of an endless
  // loop.
  for (int i = 0; i < 20 && sd::SceneManager::activeBuildIndex() != 1; ++i) {
    Frame();
    // The bar goes away with the start scene, so the path is looked up each frame before the saved
    // pointer is used.
    if (sd::World::Get().Find("LoadingCanvas/Loading/progess")) shown.push_back(bar->value());
  }
  ASSERT_EQ(sd::SceneManager::activeBuildIndex(), 1) << "the level loaded";
  // Fatal when too few values were seen, because shown[1] is read next.
  ASSERT_GE(shown.size(), 3u) << "the bar moved over several frames";
  EXPECT_TRUE(log.contains(fmt::format("{}", shown[1]))) << "each value is written to the log";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  EXPECT_GT(shown.back(), shown.front());
  EXPECT_TRUE(DontDestroy::Instance) << "the root survives into the level";
}

}  // namespace
