// The item catalogue, the shop, the worn items and the rate prompt.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonShopUI.h"
#include "game/menus/CoinLabel.h"
#include "game/menus/NoticePanel.h"
#include "game/menus/PanelConfirm.h"
#include "game/menus/ShopData.h"
#include "game/menus/ShopPanel.h"
#include "game/services/AdmobAds.h"
#include "game/services/CheckDay.h"
#include "game/services/PoolManager.h"
#include "tests/menus/MenuFixture.h"

namespace {

using menus_test::MenuFixture;

// ---- the catalogue ------------------------------------------------------------------------------

std::shared_ptr<ShopData> Catalogue() {
  // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded as a
  // test failure and the null pointer is handed back to the caller.
  std::string error;
  auto data = sd::Assets::Load<ShopData>("data/shop", error);
  EXPECT_TRUE(data) << error;
  return data;
}

using Catalogue_ = MenuFixture;

// The test walks all pages once and sorts what it meets into three tallies: items by kind,
// placeholder ids and the number of video items. The tallies are checked after the loop, the
// fields of each item inside it.
TEST_F(Catalogue_, HoldsTheFivePlaceholdersAndEnoughItemsOfEveryKindPricedForTwoToThreeLevels) {
  auto data = Catalogue();
  ASSERT_TRUE(data);
  // Reading a missing key of the map adds it with 0, so a kind without items fails its lower bound
  // below and needs no special case.
  std::map<SkinType, int> items;
  std::set<int> placeholders;
  int byVideo = 0;
  for (const auto* page : data->Pages()) {
    for (const SkinInfo& s : *page) {
      // A negative id marks a placeholder. It goes around the checks of price, icon and
      // decoration, and it does not add to the count of its kind.
      if (s.id < 0) {
        placeholders.insert(s.id);
        continue;
      }
      ++items[s.typeSkin];
      // The comparison adds 1 for a video item and 0 for another. Video items still go through the
      // price checks below.
      byVideo += s.type == BuyType::byVideo;
      // Every round won pays 150, two rounds a level: 600 to 900 coins is two to three levels.
      EXPECT_GE(s.price, 600) << s.name;
      EXPECT_LE(s.price, 900) << s.name;
      EXPECT_TRUE(s.icon) << s.name;
      if (s.typeSkin == SkinType::skin) {
        EXPECT_TRUE(s.skinMaterial) << s.name;
      }
      if (s.typeSkin == SkinType::hat || s.typeSkin == SkinType::glass) {
        // The holder and the object it refers to are checked one after the other. The first check
        // is an ASSERT because the next line dereferences the holder, and a null there would crash
        // the run.
        ASSERT_TRUE(s.decoObject) << s.name;
        EXPECT_NE(s.decoObject->get(), nullptr) << s.name;
      }
    }
  }
  // The sets must be equal, so a placeholder too many fails just as a missing one does.
  EXPECT_EQ(placeholders, (std::set<int>{-5, -4, -3, -2, -1}));
  EXPECT_GE(items[SkinType::skin], 8);
  EXPECT_GE(items[SkinType::hat], 6);
  EXPECT_GE(items[SkinType::glass], 6);
  EXPECT_GE(items[SkinType::dance], 5);
  EXPECT_GT(byVideo, 0);
}

// A dance is tied to the controllers by its name alone: the catalogue name has to be the name of a
// state and of a parameter. Renaming a dance in one place without the others fails here.
TEST_F(Catalogue_, EveryDanceIsAStateOfBothControllersAndAParameterOfTheRunners) {
  auto data = Catalogue();
  ASSERT_TRUE(data);
  std::string error;
  auto runner = sd::Assets::Load<sd::AnimatorController>("runner", error);
  auto preview = sd::Assets::Load<sd::AnimatorController>("shop_preview", error);
  ASSERT_TRUE(runner && preview) << error;
  for (const SkinInfo& d : data->Dance) {
    EXPECT_GE(preview->FindState(d.name), 0) << d.name;
    EXPECT_GE(runner->FindParameter(d.name), 0) << d.name;
    // The placeholder dance needs a parameter on the runner and a state on the preview, but no
    // state on the runner is asked of it.
    if (d.id >= 0) {
      EXPECT_GE(runner->FindState(d.name), 0) << d.name;
    }
  }
  EXPECT_GE(preview->FindState("ModelShop"), 0);
  EXPECT_GE(preview->FindParameter("exitdance"), 0);
}

TEST_F(Catalogue_, IconsAreDrawnFromTheItemInItsColours) {
  auto data = Catalogue();
  ASSERT_TRUE(data);
  const SkinInfo* lime = data->Find(1);
  ASSERT_TRUE(lime);
  const sd::Texture& tex = *lime->icon->texture;
  // Pixels with any alpha above 0 count as covered. For a picture of 100 by 100 the bound would be
  // 1000 pixels, so a blank or nearly blank icon fails.
  int covered = 0;
  for (int y = 0; y < tex.height(); ++y)
    for (int x = 0; x < tex.width(); ++x) covered += tex.GetPixel(x, y).a > 0;
  EXPECT_GT(covered, tex.width() * tex.height() / 10) << "the body fills a good part of the picture";
  // Green must be the strongest channel at the middle pixel. Exact values are not compared, so
  // shading of the item does not break the test.
  const sd::Rgba8 centre = tex.GetPixel(tex.width() / 2, tex.height() / 2);
  EXPECT_GT(centre.g, centre.r) << "lime green";
  EXPECT_GT(centre.g, centre.b);
}

// One input holds two mistakes, and both messages must be in the same error string, so reading has
// to go on after the first mistake. Ids are unique across the lists: the hat takes id 3 and the
// glass at index 0 is then refused. An unknown list is refused even when it is empty.
TEST_F(Catalogue_, RepeatedIdsAndUnknownListsAreRefusedWithTheFileAndTheEntry) {
  std::string error;
  auto bad = ShopData::FromJson(
      nlohmann::json::parse(
          R"({"Hats": [{"id": 3, "typeSkin": "hat"}], "Glass": [{"id": 3, "typeSkin": "glass"}],
                                "Shoes": []})"),
      "data/bad.json", error);
  EXPECT_FALSE(bad);
  EXPECT_NE(error.find("data/bad.json, field 'Glass[0]': id 3 is used by another entry"), std::string::npos)
      << error;
  EXPECT_NE(error.find("unknown list \"Shoes\""), std::string::npos) << error;
}

TEST_F(Catalogue_, APriceThatIsNotAWholeNumberOfCoinsABalanceHoldsIsRefused) {
  struct Case {
    const char* price;
    bool ok;
  };
  // Zero is a valid price and so is one thousand million. 3e9 is whole but larger than a 32-bit
  // signed integer can hold (2147483647), -3e9 lies below its range, and 12.5 is not whole.
  const Case cases[] = {{"0", true},     {"600", true},  {"1000000000", true}, {"-1000000", false},
                        {"-3e9", false}, {"3e9", false}, {"12.5", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    std::string error;
    // Doubled braces come out of fmt as single ones, and the lone pair takes the price. The price
    // is kept as text so that forms such as 3e9 reach the JSON parser as written.
    auto data =
        ShopData::FromJson(nlohmann::json::parse(fmt::format(
                               R"({{"Hats": [{{"id": 3, "typeSkin": "hat", "price": {}}}]}})", c.price)),
                           "data/shop.json", error);
    EXPECT_EQ(static_cast<bool>(data), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("data/shop.json, field 'Hats[0]': price"), std::string::npos) << error;
    }
  }
}

// ---- the shop -----------------------------------------------------------------------------------

class Shop : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    MakeRoot();
  }
  ShopPanel& shop() { return *root().shopPanel; }
  ButtonShopUI& Item(int id) {
    for (auto& b : shop().btnShopUIs)
      if (b && b->infor.id == id) return *b;
    ADD_FAILURE() << "no item " << id;
    return *shop().btnShopUIs.front();
  }
  // The stored states are 0 for locked, 1 for owned and 2 for in use.
  bool InUse(int id) { return DataCache::GetSkinState(id) == 2; }
  // A player's taps on an item: a locked one is first shown on the preview, the second tap buys.
  void Buy(int id) {
    ButtonShopUI& b = Item(id);
    // The lock is read before the first tap. An item already owned therefore gets a single tap,
    // which switches to it, and a locked one gets two.
    if (b.isLock) b.OnButtonBuy();
    b.OnButtonBuy();
  }
  // The ids keep the order of the worn list, and the tests compare that order too: a replaced
  // entry must stay at its place.
  std::vector<int> Worn() {
    std::vector<int> ids;
    for (const SkinInfo& s : root().skinCurrent) ids.push_back(s.id);
    return ids;
  }
  void Open() {
    shop().Show(nullptr);
    Frame();
  }
};

TEST_F(Shop, OnAFreshInstallThePlaceholdersAreInUseAndEverythingElseIsLocked) {
  for (const auto& b : shop().btnShopUIs) {
    const bool placeholder = b->infor.id < 0;
    EXPECT_EQ(b->isLock, !placeholder) << b->infor.name;
    EXPECT_EQ(b->imgLock->gameObject().activeSelf(), !placeholder);
    EXPECT_EQ(b->imgSelect->color, placeholder ? b->clSelect : b->clNormal) << b->infor.name;
  }
  // In page order, the later skin placeholder (the characters page) stays.
  EXPECT_EQ(Worn(), (std::vector<int>{-2, -3, -4, -5}));
}

// Each tile shows a look, a name and exactly one of: price, video badge, "owned", the tick.
TEST_F(Shop, EachTileShowsItsLookItsNameAndOneMarkOfPriceBadgeOwnedOrInUse) {
  // The marks that are showing are joined into one string. A tile with two marks would give, say,
  // "price owned " and a tile with none an empty string, so one comparison proves that exactly one
  // is on.
  auto mark = [](ButtonShopUI& b) {
    std::string out;
    if (b.txtPrite->gameObject().activeSelf()) out += "price ";
    if (b.imgVideo->gameObject().activeSelf()) out += "video ";
    if (b.txtOwned->gameObject().activeSelf()) out += "owned ";
    if (b.imgTick->gameObject().activeSelf()) out += "tick ";
    return out;
  };
  // With an argument NumCoin sets the balance, it does not add to it; without one it reads the
  // balance.
  DataCache::NumCoin(5000);
  Buy(12);  // the cap: bought and in use
  Buy(13);  // the beanie: bought and in use, the cap now only owned
  struct Case {
    int id;
    // Buying the two hats pushes the hat placeholder -3 down to owned, while the skin placeholder
    // -2 keeps its tick, since only items of the same kind replace each other.
    const char* mark;
  } cases[] = {{11, "price "}, {17, "video "}, {12, "owned "}, {13, "tick "}, {-3, "owned "}, {-2, "tick "}};
  for (const Case& c : cases) {
    ButtonShopUI& b = Item(c.id);
    SCOPED_TRACE(b.infor.name);
    EXPECT_EQ(mark(b), c.mark);
    EXPECT_EQ(b.txtName->text, b.infor.name);
    EXPECT_TRUE(b.imgIcon->gameObject().activeSelf());
    EXPECT_FALSE(b.imgNone->gameObject().activeSelf());
  }
  EXPECT_EQ(Item(11).txtPrite->text, fmt::format("{} <sprite=0>", Item(11).infor.price));
  EXPECT_EQ(Item(12).imgIcon->sprite, Item(12).infor.icon);
  EXPECT_EQ(Item(-3).imgIcon->sprite, Item(-1).infor.icon) << "the no-hat tile shows the bare runner";
  EXPECT_EQ(Item(-4).imgIcon->sprite, Item(-1).infor.icon);
}

// A first tap on a locked item puts it on the preview model with a Buy (or Watch) button and
// spends nothing; the button or a second tap buys; another page or tab takes the preview off.
TEST_F(Shop, ALockedItemIsTriedOnThePreviewFirstAndBoughtByTheSecondTap) {
  Open();
  DataCache::NumCoin(1000);
  Item(12).OnButtonBuy();
  EXPECT_TRUE(Item(12).isLock);
  EXPECT_EQ(DataCache::NumCoin(), 1000);
  EXPECT_EQ(shop().previewing(), &Item(12));
  ASSERT_TRUE(Shown("DontDestroy/shopPanel/btnBuyItem"));
  EXPECT_EQ(shop().txtBuyItem->text, "BUY");
  ASSERT_EQ(shop().tranSkin->childCount(), 1);
  EXPECT_EQ(shop().tranSkin->GetChild(0)->gameObject().name, "Cap(Clone)") << "the preview wears it";
  EXPECT_EQ(Worn(), (std::vector<int>{-2, -3, -4, -5})) << "the runner does not";

  shop().OnButtonPage(1);
  EXPECT_FALSE(Shown("DontDestroy/shopPanel/btnBuyItem"));
  EXPECT_EQ(shop().tranSkin->childCount(), 0) << "back to the items in use";

  // Trying the crown moves the preview away from the cap, so the next tap on the cap is a first
  // tap again and buys nothing. The purchase comes from the button: 1000 - 600 = 400.
  Item(17).OnButtonBuy();  // the crown, a video item
  EXPECT_EQ(shop().txtBuyItem->text, "WATCH");
  Item(12).OnButtonBuy();
  ASSERT_TRUE(Click("DontDestroy/shopPanel/btnBuyItem"));
  EXPECT_FALSE(Item(12).isLock);
  EXPECT_TRUE(InUse(12));
  EXPECT_EQ(DataCache::NumCoin(), 400);
  EXPECT_FALSE(Shown("DontDestroy/shopPanel/btnBuyItem"));
}

TEST_F(Shop, TooFewCoinsShowsTheNoticeAndChangesNothing) {
  // One coin short of the cap's price of 600. The first tap of Buy only previews, so the notice
  // comes from the second.
  DataCache::NumCoin(599);
  Open();
  Buy(12);
  EXPECT_TRUE(Shown("DontDestroy/noticePanel"));
  EXPECT_EQ(root().noticePanel->noticeTx->text, "Not enough coins.\nWatch video to collect coins.");
  EXPECT_EQ(DataCache::NumCoin(), 599);
  EXPECT_EQ(DataCache::GetSkinState(12), 0);
  EXPECT_TRUE(Item(12).isLock);
}

TEST_F(Shop, BuyingTakesThePricePutsTheItemIntoUseAndDressesThePreview) {
  DataCache::NumCoin(600);
  Open();
  Buy(12);
  EXPECT_EQ(DataCache::NumCoin(), 0) << "a price equal to the balance is accepted";
  EXPECT_TRUE(InUse(12));
  // Taking an item into use has to lower the former one of its kind from 2 to 1. If both stayed at
  // 2, two hats would count as in use.
  EXPECT_EQ(DataCache::GetSkinState(-3), 1) << "the placeholder hat is owned, not in use";
  EXPECT_FALSE(Item(12).isLock);
  EXPECT_EQ(Item(12).imgSelect->color, Item(12).clSelect);
  EXPECT_EQ(Item(-3).imgSelect->color, Item(-3).clNormal);
  EXPECT_EQ(Worn(), (std::vector<int>{-2, 12, -4, -5}));
  ASSERT_EQ(shop().tranSkin->childCount(), 1);
  sd::GameObject* worn = &shop().tranSkin->GetChild(0)->gameObject();
  EXPECT_TRUE(PoolManager::IsSpawned(worn)) << "from the start scene's pool";
  EXPECT_EQ(worn->name, "Cap(Clone)");
  EXPECT_EQ(shop().txtNumCoins->text, "0 <sprite=0>");
  EXPECT_EQ(shop().animRotation->currentState(), "ModelShop");

  // The size of the cap's pool is noted first, because the count depends on how many the pool
  // already holds. Only the growth by one shows that the cap went back and was not destroyed.
  const int pooled = PoolManager::CountPooled(Item(12).infor.decoObject->get());
  DataCache::NumCoin(650);
  Buy(13);  // another hat: the cap goes back to the pool
  ASSERT_EQ(shop().tranSkin->childCount(), 1);
  EXPECT_EQ(shop().tranSkin->GetChild(0)->gameObject().name, "Beanie(Clone)");
  EXPECT_EQ(PoolManager::CountPooled(Item(12).infor.decoObject->get()), pooled + 1);
  EXPECT_EQ(DataCache::GetSkinState(12), 1);
}

TEST_F(Shop, PricesWithHalvesCompareAsFloatsAndTakeTheWholePart) {
  Open();
  ButtonShopUI& cap = Item(12);
  // The price is changed on the tile itself, as the catalogue accepts whole prices only.
  cap.infor.price = 99.5f;
  DataCache::NumCoin(99);
  cap.OnButtonBuy();
  EXPECT_TRUE(cap.isLock);
  DataCache::NumCoin(100);
  cap.OnButtonBuy();
  EXPECT_FALSE(cap.isLock);
  // The balance of 100 covers 99.5 and only the whole part is taken: 100 - 99 = 1. Rounding the
  // price up would leave 0.
  EXPECT_EQ(DataCache::NumCoin(), 1);
}

TEST_F(Shop, TappingOwnedItemsSwitchesWithoutCoinsAndTheItemInUseChangesNothing) {
  DataCache::NumCoin(1250);
  Open();
  Buy(12);
  Buy(13);
  // The balance is set to less than the cap costs, so a switch that charged or checked the price
  // again would show up.
  DataCache::NumCoin(300);
  Buy(12);  // owned, not in use
  EXPECT_EQ(DataCache::NumCoin(), 300) << "no coins change";
  EXPECT_TRUE(InUse(12));
  EXPECT_EQ(DataCache::GetSkinState(13), 1);

  int writes = 0;
  // The observer is set around this single tap, after the purchases have done their own writes. It
  // refers to a local counter, so it has to be taken off before the test ends.
  sd::PlayerPrefs::SetWriteObserver([&](const std::string&, const sd::PrefValue&) { ++writes; });
  Buy(12);  // in use already
  sd::PlayerPrefs::SetWriteObserver(nullptr);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(Worn(), (std::vector<int>{-2, 12, -4, -5}));
}

TEST_F(Shop, SkinsChangeTheMaterialAndBringOrDropTheirDecoration) {
  DataCache::NumCoin(2000);
  Open();
  Buy(6);  // midnight, with a sash
  EXPECT_EQ(shop().skinPrototype->sharedMaterial()->name, "skins/midnight");
  EXPECT_EQ(shop().tranSkinBonus->childCount(), 1);
  EXPECT_EQ(DataCache::GetSkinState(-2), 1);
  EXPECT_EQ(DataCache::GetSkinState(-1), 1) << "both skin placeholders leave use";
  Buy(1);  // lime, nothing else
  EXPECT_EQ(shop().skinPrototype->sharedMaterial()->name, "skins/lime");
  EXPECT_EQ(shop().tranSkinBonus->childCount(), 0);
  Buy(-1);  // the classic look again: owned, so free
  EXPECT_EQ(shop().skinPrototype->sharedMaterial()->name, "runner_player");
  // Midnight costs 800 and lime 600, and going back to the classic look adds nothing, which leaves
  // 600.
  EXPECT_EQ(DataCache::NumCoin(), 2000 - 800 - 600);
}

TEST_F(Shop, AChosenDancePlaysOnThePreviewAndLeavingTheDancePageEndsIt) {
  DataCache::NumCoin(600);
  Open();
  Click("DontDestroy/shopPanel/Bottom/Tabs/Tab4");
  // The parameter is cleared on entering the dance page and set on leaving it. Were it still set
  // here, the chosen dance would have its exit condition at once.
  EXPECT_FALSE(shop().animModel->GetBool("exitdance"));
  EXPECT_TRUE(Shown("DontDestroy/shopPanel/Bottom/Pages/Page4"));
  EXPECT_FALSE(Shown("DontDestroy/shopPanel/Bottom/Pages/Page0"));
  Buy(24);
  EXPECT_EQ(shop().animModel->currentState(), "Win1");
  EXPECT_NE(shop().animRotation->currentState(), "ModelShop") << "a dance does not turn the model";
  Click("DontDestroy/shopPanel/Bottom/Tabs/Tab2");
  EXPECT_TRUE(shop().animModel->GetBool("exitdance"));
  // The animator needs some frames to pass from the dance to its idle state, so the state is not
  // read straight after the tab click.
  Frames(30);
  EXPECT_EQ(shop().animModel->currentState(), "Idle");
}

TEST_F(Shop, WornListReplacesTheEntryOfTheKindAndAppendsNewKinds) {
  auto entry = [](int id, SkinType t) {
    SkinInfo s;
    s.id = id;
    s.typeSkin = t;
    return s;
  };
  // The list is filled by hand to keep the catalogue out of it. The second hat takes over index 1
  // from the first, and the dance finds no entry of its kind and goes to the end.
  root().skinCurrent = {entry(1, SkinType::skin), entry(12, SkinType::hat)};
  root().UpdateSkinCurrent(entry(13, SkinType::hat));
  EXPECT_EQ(Worn(), (std::vector<int>{1, 13}));
  root().UpdateSkinCurrent(entry(24, SkinType::dance));
  EXPECT_EQ(Worn(), (std::vector<int>{1, 13, 24}));
}

TEST_F(Shop, APlaceholderHatOrASkinWithoutDecorationLeavesItsAnchorEmpty) {
  sd::GameObject* model = sd::World::Get().CreateObject("Model");
  auto* mesh = model->AddComponent<sd::SkinnedMeshRenderer>();
  sd::Transform* hat = &sd::World::Get().CreateObject("Hat", &model->transform())->transform();
  sd::Transform* bonus = &sd::World::Get().CreateObject("Bonus", &model->transform())->transform();
  auto data = Catalogue();
  // Both calls dress the same bare model: first the hat placeholder, then a skin without
  // decoration. The material read at the end therefore comes from the second call.
  root().setSkinForMode(*data->Find(-3), mesh, hat, bonus, nullptr);
  root().setSkinForMode(*data->Find(5), mesh, hat, bonus, nullptr);
  EXPECT_EQ(hat->childCount(), 0);
  EXPECT_EQ(bonus->childCount(), 0);
  EXPECT_EQ(mesh->sharedMaterial()->name, "skins/snow");
}

TEST(WornItems, TheRunnerOfEveryLevelWearsTheWornItemsFromThePool) {
  sd::FreshStart();
  sd::PlayerPrefs::SetBackend(std::make_unique<sd::MemoryPrefs>());
  DataCache::ActiveData();
  // The stored states are written before the root exists, as if left by an earlier run. The
  // placeholders of the hat and skin kinds are lowered to 1 so that one item of each kind is at 2.
  DataCache::SetSkinSellect(-3, 1);
  DataCache::SetSkinSellect(12, 2);  // the cap
  DataCache::SetSkinSellect(-2, 1);
  DataCache::SetSkinSellect(-1, 1);
  DataCache::SetSkinSellect(6, 2);  // midnight, with its sash
  std::string error;
  ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
  ASSERT_TRUE(StartScene::EnterLevelOnItsOwn(1, error)) << error;
  // The second pass checks the level after a reload. The counts of exactly one cap and one sash
  // catch an item that was lost in the reload as well as one put on twice.
  for (int load = 0; load < 2; ++load) {
    sd::World::Get().Step(1.0 / 60);  // the root's first frame, then the level (again)
    sd::GameObject* player = sd::World::Get().Find("partcipants/Player");
    ASSERT_TRUE(player);
    sd::Transform* hat = player->transform().Find("Body/PosSkin");
    sd::Transform* bonus = player->transform().Find("Body/PosSkinBonus");
    ASSERT_EQ(hat->childCount(), 1);
    EXPECT_EQ(hat->GetChild(0)->gameObject().name, "Cap(Clone)");
    EXPECT_TRUE(PoolManager::IsSpawned(&hat->GetChild(0)->gameObject()));
    ASSERT_EQ(bonus->childCount(), 1);
    EXPECT_EQ(bonus->GetChild(0)->gameObject().name, "Sash(Clone)");
    auto* mesh =
        player->transform().Find("Body/Model/Mesh")->gameObject().GetComponent<sd::SkinnedMeshRenderer>();
    EXPECT_EQ(mesh->sharedMaterial()->name, "skins/midnight");
    sd::SceneManager::LoadScene(1);
  }
  sd::ResetAll();
}

// The watch-video button of the shop, with adverts that load at once and finish by themselves.
class ShopVideo : public Shop {
 protected:
  // The base of the fixtures is called directly, not Shop's SetUp, because that would make the
  // root before the adverts are installed. The ten frames give the first video, with a load time
  // of 0.05, time to be ready.
  void SetUp() override {
    MenuFixture::SetUp();
    InstallAds(0.05);
    MakeRoot();
    Frames(10);
  }
};

TEST_F(ShopVideo, ALoadedVideoShowsItsButtonAndPaysThreeHundredUpToTheDailyLimit) {
  Open();
  EXPECT_TRUE(Shown("DontDestroy/shopPanel/btnWatchVideo"));
  // The count is compared before the video and raised after it: at 15 one more video is let
  // through and leaves 16, and at 16 the next is refused.
  CheckDay::NumInDay(15);
  DataCache::NumCoin(10);
  ASSERT_TRUE(Click("DontDestroy/shopPanel/btnWatchVideo"));
  Frames(120);
  EXPECT_EQ(DataCache::NumCoin(), 310) << "fifteen counted: the limit is not reached yet";
  EXPECT_EQ(CheckDay::NumInDay(), 16);
  EXPECT_EQ(shop().txtNumCoins->text, "310 <sprite=0>");

  // The next video needs a few frames to load. Without them the second click could meet the notice
  // about a video not being ready instead of the daily limit.
  Frames(10);
  ASSERT_TRUE(Click("DontDestroy/shopPanel/btnWatchVideo"));
  EXPECT_TRUE(Shown("DontDestroy/noticePanel"));
  EXPECT_EQ(root().noticePanel->noticeTx->text, "There are no more rewards today. Come back later!");
  // The wait is as long as the one that paid out above, so a reward that arrived late would be
  // seen.
  Frames(120);
  EXPECT_EQ(DataCache::NumCoin(), 310) << "sixteen counted: no video";
}

// A video-badged item is unlocked by a rewarded video, counted against the day's limit, and
// never sold for its catalogue price.
TEST_F(ShopVideo, AVideoItemIsUnlockedByAWatchedVideoAndNeverForCoins) {
  Open();
  DataCache::NumCoin(2000);
  ButtonShopUI& grape = Item(4);
  ASSERT_EQ(grape.infor.type, BuyType::byVideo);
  // The second tap only starts the video. Lock, state and count change when it has finished, which
  // is why they are checked on both sides of the wait.
  Buy(4);
  EXPECT_TRUE(grape.isLock) << "nothing before the video has played";
  Frames(120);
  EXPECT_FALSE(grape.isLock);
  EXPECT_TRUE(InUse(4));
  EXPECT_EQ(DataCache::NumCoin(), 2000) << "no coins taken";
  EXPECT_EQ(CheckDay::NumInDay(), 1);
  EXPECT_EQ(grape.imgSelect->color, grape.clSelect);

  // The day's count is set to the value at which videos are refused, so the second tap on the next
  // video item brings the notice and the item stays locked after the wait.
  CheckDay::NumInDay(16);
  Buy(7);
  EXPECT_EQ(root().noticePanel->noticeTx->text, "There are no more rewards today. Come back later!");
  Frames(120);
  EXPECT_TRUE(Item(7).isLock);
}

// Adverts that take half a second to load.
class ShopSlowVideo : public Shop {
 protected:
  // No frames are run after the root is made, so the shop opens while the first video is still
  // loading.
  void SetUp() override {
    MenuFixture::SetUp();
    InstallAds(0.5);
    MakeRoot();
  }
};

TEST_F(ShopSlowVideo, WithoutALoadedVideoAVideoItemAndTheVideoButtonShowTheSameNotice) {
  Open();
  Buy(4);
  ASSERT_TRUE(Shown("DontDestroy/noticePanel"));
  const std::string notice = root().noticePanel->noticeTx->text;
  EXPECT_EQ(notice, "No video is ready yet. Try again in a moment.");
  root().noticePanel->Hide();
  // The handler is called directly because the button is hidden until a video has loaded and so
  // cannot be clicked.
  shop().OnButtonWatchVideoReward();
  EXPECT_EQ(root().noticePanel->noticeTx->text, notice);
  EXPECT_FALSE(Shown("DontDestroy/shopPanel/btnWatchVideo"));
  Frames(45);
  EXPECT_TRUE(Shown("DontDestroy/shopPanel/btnWatchVideo"))
      << "shown once a video has loaded, shop still open";
}

// The shop's coin label follows the balance however it changes, counting up to a rise with a
// coin sound and showing a fall at once; the home menu's label is the same component.
TEST_F(ShopVideo, TheCoinLabelCountsUpToARiseAndShowsAFallAtOnce) {
  Open();
  auto* label = shop().txtNumCoins->gameObject().GetComponent<CoinLabel>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->shown(), 0);
  // Writing the stored value directly shows that the label reads the balance itself and does not
  // wait to be told by the code that pays coins.
  sd::PlayerPrefs::SetInt("NumCoin", 300);  // written past the game's own paths
  // Ten frames land in the middle of the count, and forty more are enough to reach 300. The strict
  // bounds on both sides fail if the label jumps or does not start.
  Frames(10);
  EXPECT_GT(label->shown(), 0);
  EXPECT_LT(label->shown(), 300) << "counting";
  Frames(40);
  EXPECT_EQ(label->shown(), 300);
  EXPECT_EQ(shop().txtNumCoins->text, "300 <sprite=0>");
  DataCache::NumCoin(120);
  Frame();
  EXPECT_EQ(shop().txtNumCoins->text, "120 <sprite=0>");

  // Hidden while the balance rises: it counts up from what it showed when it opens again.
  shop().Hide();
  DataCache::NumCoin(420);
  Frames(5);
  EXPECT_EQ(shop().txtNumCoins->text, "120 <sprite=0>");
  Open();
  // The rise from 120 to 420 is 300 again, the same as the first one, so fifty frames are enough
  // here too.
  Frames(50);
  EXPECT_EQ(shop().txtNumCoins->text, "420 <sprite=0>");
}

// ---- the rate prompt ----------------------------------------------------------------------------

class RatePrompt : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    std::string error;
    ASSERT_TRUE(sd::SceneManager::LoadSettings("settings.json", error)) << error;
    // The space and the ampersand are put in to be escaped, as %20 and %26. Left raw, the
    // ampersand would end the id and begin another query parameter.
    sd::Application::SetIdentifier("com.stick dash&game");
    // The opener keeps the address in a list in place of opening a browser, and returns true to
    // report success.
    sd::Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    MakeRoot();
  }
  std::vector<std::string> opened;
};

TEST_F(RatePrompt, IsOfferedAtTheFirstAskOfARunAndYesStoresItAndOpensTheStoreListing) {
  // Asking is what uses up the offer of a run: the first call returns true and the second false,
  // although no prompt was shown in between.
  EXPECT_TRUE(root().checkRate());
  EXPECT_FALSE(root().checkRate()) << "a second win of the same run: no prompt";
  root().ShowRate();
  PanelConfirm& confirm = *root().confirmPanel;
  EXPECT_EQ(confirm.txtTitle->text, "Rate us");
  EXPECT_EQ(confirm.txtContent->text, "Please rate and help us get better.");
  Frame();
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnYes"));
  EXPECT_TRUE(DataCache::CheckRated());
  // The size is an ASSERT because the next line reads the first element.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.stick%20dash%26game");
}

TEST_F(RatePrompt, DecliningLeavesItForTheNextRunAndAcceptingEndsIt) {
  root().ShowRate();
  Frame();
  ASSERT_TRUE(Click("DontDestroy/confirmPanel/Box/btnNo"));
  EXPECT_FALSE(DataCache::CheckRated());
  EXPECT_TRUE(opened.empty());

  // The old root has to be gone before the new one is made, since a root that finds another
  // published does not take its place. The stored answer outlives the root, while the note that
  // this run has asked does not.
  sd::DestroyImmediate(&root().gameObject());  // the next run: a new root
  auto r = sd::SceneLoader::InstantiatePrefab(StartScene::kRootPrefab);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(DontDestroy::Instance->checkRate()) << "offered again";
  DataCache::CheckRated(true);
  sd::DestroyImmediate(&root().gameObject());
  ASSERT_TRUE(sd::SceneLoader::InstantiatePrefab(StartScene::kRootPrefab).ok);
  EXPECT_FALSE(DontDestroy::Instance->checkRate()) << "rated: never again";
}

TEST_F(RatePrompt, ALaterRootLeavesTheFirstPublished) {
  // The address of the first root is kept, so the check shows that the published object is the
  // same one, not just that some root is published.
  DontDestroy* first = DontDestroy::Instance.get();
  sd::GameObject* later = sd::World::Get().CreateObject("Later");
  later->AddComponent<DontDestroy>();
  EXPECT_EQ(DontDestroy::Instance.get(), first);
  EXPECT_FALSE(later->dontDestroyOnLoad());
  EXPECT_TRUE(later->alive()) << "neither published nor destroyed";
}

}  // namespace
