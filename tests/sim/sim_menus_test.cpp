// The menus played through the simulator as a new player would: the level grid, the shop and the
// runner wearing what was bought, and the rate prompt after the first win.
#include <gtest/gtest.h>

#include "tests/sim/SimProcess.h"

namespace {

using sdtest::OfKind;
using sdtest::RunSim;
using sdtest::TempFolder;

// The dump is the last line a run prints. The search starts two characters from the end so the
// closing newline is not the one found: in "a\nb\n" it finds index 1 and "b\n" is parsed. With a
// single line nothing is found, npos + 1 wraps to 0 and the whole text is parsed. Empty output
// makes the parse throw, which fails the test.
nlohmann::json LastJsonLine(const std::string& out) {
  return nlohmann::json::parse(out.substr(out.find_last_of('\n', out.size() - 2) + 1));
}

// A video-badged item: the preview's Watch button plays a rewarded video and its reward
// unlocks the item, for no coins; nothing happens before the reward.
TEST(SimMenus, AVideoItemIsUnlockedByTheRewardOfTheVideoItsWatchButtonPlays) {
  auto r = RunSim(
      "--start 0 --events --script scripts/shop_video_item.jsonl --ads fill=1,latency=0.2,duration=1 "
      "--max-seconds 6");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto rewards = OfKind(ev, "reward");
  auto bought = OfKind(ev, "shop_bought");
  ASSERT_EQ(rewards.size(), 1u) << r.out;
  ASSERT_EQ(bought.size(), 1u) << r.out;
  EXPECT_EQ(bought[0]["id"], 4) << "the grape skin, a video item";
  EXPECT_EQ(bought[0]["coins"], 0) << "no coins, none taken";
  // The same frame is allowed, since the unlock may follow the reward within one frame. An earlier
  // frame would mean the item was handed out before the video paid for it.
  EXPECT_GE(bought[0]["frame"].get<int>(), rewards[0]["frame"].get<int>()) << "unlocked by the reward";
  auto worn = OfKind(ev, "item_worn");
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0]["id"], 4);
}

TEST(SimMenus, PickALevelThenBuyTheCheapestItemAndWearItInTheNextLevel) {
  TempFolder dir;
  auto r = RunSim("--prefs " + dir.file("p.db") +
                  " --events --script scripts/menus_shop.jsonl --max-seconds 17.5 --dump-prefs");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  auto chosen = OfKind(ev, "level_chosen");
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0]["level"], 1);
  auto bought = OfKind(ev, "shop_bought");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]["id"], 1);
  EXPECT_EQ(bought[0]["coins"], 400) << "the granted 1000 less the cheapest price, 600";
  auto worn = OfKind(ev, "item_worn");
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0]["id"], 1);
  EXPECT_EQ(worn[0]["kind"], "skin");

  bool stored = false;
  // State 2 marks the item in use and 1 one that is owned but not worn. The flag gathers over all
  // writes because other keys are logged in between.
  for (auto& e : OfKind(ev, "prefs")) stored |= e["key"] == "skinSellect1" && e["value"] == 2;
  EXPECT_TRUE(stored) << "the purchase is written to the store";
  auto loads = OfKind(ev, "scene_loaded");
  // The second load comes before the purchase and the last one after it, so the two materials show
  // the change. The count is asserted first because the indexing below relies on it.
  ASSERT_GE(loads.size(), 4u);
  EXPECT_EQ(loads[1]["runner"]["material"], "runner_player");
  EXPECT_EQ(loads.back()["runner"]["material"], "skins/lime") << "the next level's runner wears it";

  auto dump = LastJsonLine(r.out);
  // The dump shows what is finally held, where the events above show single writes. Wearing skin 1
  // has to leave the skins -1 and -2 at 1, or two of a kind would be in use.
  EXPECT_EQ(dump["skinSellect1"]["value"], 2);
  EXPECT_EQ(dump["skinSellect-1"]["value"], 1);
  EXPECT_EQ(dump["skinSellect-2"]["value"], 1);
  EXPECT_EQ(dump["skinSellect-3"]["value"], 2) << "the other kinds keep their placeholders";
  EXPECT_EQ(dump["NumCoin"]["value"], 400);
}

TEST(SimMenus, TheFirstWinOffersTheRatePromptAndYesOpensTheStoreListingOnce) {
  TempFolder dir;
  auto r =
      RunSim("--prefs " + dir.file("p.db") +
             " --events --bot smart --ads fill=0 --script scripts/rate_yes.jsonl --max-seconds 60 --until "
             "link_opened");
  ASSERT_EQ(r.code, 0) << r.err;
  auto ev = r.events();
  ASSERT_EQ(OfKind(ev, "rate_prompt").size(), 1u);
  auto links = OfKind(ev, "link_opened");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["url"], "https://play.google.com/store/apps/details?id=com.stickdash.game");
  // Opening the listing must also leave its mark in the store, so the writes are searched for the
  // flag.
  bool rated = false;
  for (auto& e : OfKind(ev, "prefs")) rated |= e["key"] == "RateGame" && e["value"] == 1;
  EXPECT_TRUE(rated);
}

}  // namespace
