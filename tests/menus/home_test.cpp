// The home menu of a generated level and the persistent panels it opens.
#include <gtest/gtest.h>

#include "apps/common/BackAction.h"
#include "engine/core/SceneManager.h"
#include "game/menus/HomePanel.h"
#include "game/race/canvasmanager.h"
#include "game/runners/playerScript.h"
#include "tests/menus/MenuFixture.h"

namespace {

// Enters level 1 the way a level opened on its own does, then clicks through the home menu and the
// persistent panels it opens. The tests follow two sets of objects: the level's canvas, reached
// through hud, and the panels under DontDestroy. Closing a panel has to restore whatever its
// opening hid, which differs from panel to panel: nothing for settings, menuPanel for the level
// grid and the whole canvas for the shop. A Frame() after an opening lets the new panel do its
// first-frame work before its buttons are clicked.
class HomeMenu : public menus_test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    DataCache::ActiveData();
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    ASSERT_TRUE(StartScene::EnterLevelOnItsOwn(1, error)) << error;
    Frames(2);
    hud = canvasmanager::Instance.get();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(hud->menuPanel->activeSelf());
  }
  canvasmanager* hud = nullptr;
};

TEST_F(HomeMenu, SettingsLieOverTheMenuAndTheLevelGridReplacesItUntilItCloses) {
  ASSERT_TRUE(Click("Canvas/menuPanel/btnSetting"));
  EXPECT_TRUE(Shown("DontDestroy/settingPanel"));
  EXPECT_TRUE(hud->menuPanel->activeSelf()) << "nothing is hidden under the settings";
  // The close button is wired during the panel's first frame, so a click made right after the
  // opening would not close it.
  Frame();
  ASSERT_TRUE(Click("DontDestroy/settingPanel/Box/btnClose"));

  ASSERT_TRUE(Click("Canvas/menuPanel/btnLevel"));
  EXPECT_FALSE(hud->menuPanel->activeSelf());
  EXPECT_TRUE(Shown("DontDestroy/levelPanel"));
  Frame();
  ASSERT_TRUE(Click("DontDestroy/levelPanel/Box/btnClose"));
  EXPECT_TRUE(hud->menuPanel->activeSelf()) << "closing the grid brings the menu back";

  ASSERT_TRUE(Click("Canvas/menuPanel/btnHelp"));
  EXPECT_TRUE(Shown("Canvas/menuPanel/helpPanel"));
  Frame();
  ASSERT_TRUE(Click("Canvas/menuPanel/helpPanel/Box/btnClose"));
  EXPECT_FALSE(Shown("Canvas/menuPanel/helpPanel"));
}

TEST_F(HomeMenu, TheShopHidesTheWholeCanvasAndClosingItRedressesTheRunner) {
  DataCache::NumCoin(600);
  ASSERT_TRUE(Click("Canvas/menuPanel/btnShop"));
  EXPECT_FALSE(hud->gameObject().activeSelf());
  EXPECT_TRUE(Shown("DontDestroy/shopPanel"));
  Frame();
  ASSERT_TRUE(Click("DontDestroy/shopPanel/Bottom/Tabs/Tab2"));
  Frame();                       // the page's buttons wake
  ASSERT_TRUE(Click("Item12"));  // the cap, on the preview
  ASSERT_TRUE(Click("Item12"));  // and bought
  // The first click only previews and the second buys, so state 2 is reached only if the 600 coins
  // set above cover the price.
  ASSERT_EQ(DataCache::GetSkinState(12), 2);
  ASSERT_TRUE(playerScript::Instacne);
  ASSERT_TRUE(Click("DontDestroy/shopPanel/btnClose"));
  EXPECT_TRUE(hud->gameObject().activeSelf());
  EXPECT_TRUE(hud->menuPanel->activeSelf());
  sd::Transform* hat = sd::World::Get().Find("partcipants/Player/Body/PosSkin")->transform().GetChild(0);
  ASSERT_TRUE(hat);
  EXPECT_EQ(hat->gameObject().name, "Cap(Clone)");
}

TEST_F(HomeMenu, EscapeClosesThePanelOnTopAndNeverTheHomeMenuItself) {
  stickdash::Back();
  EXPECT_TRUE(hud->menuPanel->activeSelf()) << "the home menu is not a panel to close";

  // The persistent panels are drawn over the level's canvas whatever order the scenes came in.
  struct Case {
    const char* open;
    const char* panel;
  };
  const Case cases[] = {{"Canvas/menuPanel/btnSetting", "DontDestroy/settingPanel"},
                        {"Canvas/menuPanel/btnHelp", "Canvas/menuPanel/helpPanel"},
                        {"Canvas/menuPanel/btnLevel", "DontDestroy/levelPanel"},
                        {"Canvas/menuPanel/btnShop", "DontDestroy/shopPanel"}};
  // All cases run in one world, so each must end back on the home menu: the next open button lies
  // on menuPanel and cannot be clicked while that is hidden.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    ASSERT_TRUE(Click(c.open));
    Frame();
    ASSERT_TRUE(Shown(c.panel));
    EXPECT_EQ(stickdash::TopPanel(), sd::World::Get().Find(c.panel, true));
    stickdash::Back();
    Frame();
    EXPECT_FALSE(Shown(c.panel));
    // The shop hides the canvas object and the level grid hides menuPanel, so both are checked
    // after every case.
    EXPECT_TRUE(hud->gameObject().activeSelf());
    EXPECT_TRUE(hud->menuPanel->activeSelf()) << "back on the home menu";
  }

  // A notice over the shop goes first, then the shop.
  ASSERT_TRUE(Click("Canvas/menuPanel/btnShop"));
  Frame();
  ASSERT_TRUE(Click("Item1"));  // on the preview
  ASSERT_TRUE(Click("Item1"));  // too few coins
  ASSERT_TRUE(Shown("DontDestroy/noticePanel"));
  // One Back closes one panel: the shop must survive the first call and go with the second.
  stickdash::Back();
  EXPECT_FALSE(Shown("DontDestroy/noticePanel"));
  EXPECT_TRUE(Shown("DontDestroy/shopPanel"));
  stickdash::Back();
  EXPECT_FALSE(Shown("DontDestroy/shopPanel"));
  EXPECT_TRUE(hud->menuPanel->activeSelf());
}

}  // namespace
