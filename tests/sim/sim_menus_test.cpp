// The menus played through the simulator as a new player would: the level grid, the shop and the
// runner wearing what was bought, and the rate prompt after the first win.
#include <gtest/gtest.h>

#include "tests/sim/SimProcess.h"

namespace {

using sdtest::OfKind;
using sdtest::RunSim;
using sdtest::TempFolder;

// Parses the last line of the output. The search starts at the second-to-last character to step
// over the final newline: in "a\n{}\n", 5 characters long, it starts at 3, finds the newline at 1
// and parses from 2. Output of a single line is parsed whole, and empty output makes the parse
// throw, which fails the test.
nlohmann::json LastJsonLine(const std::string& out) {
  return nlohmann::json::parse(out.substr(out.find_last_of('\n', out.size() - 2) + 1));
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
  // Other preferences are written during the run as well, so this looks for one matching write
  // among them.
  for (auto& e : OfKind(ev, "prefs")) stored |= e["key"] == "skinSellect1" && e["value"] == 2;
  EXPECT_TRUE(stored) << "the purchase is written to the store";
  auto loads = OfKind(ev, "scene_loaded");
  // The second load comes before the purchase and the last one after it, so comparing their
  // materials shows the change of skin.
  ASSERT_GE(loads.size(), 4u);
  EXPECT_EQ(loads[1]["runner"]["material"], "runner_player");
  EXPECT_EQ(loads.back()["runner"]["material"], "skins/lime") << "the next level's runner wears it";

  // Event lines and the dump share stdout here; only the last line is the store.
  auto dump = LastJsonLine(r.out);
  EXPECT_EQ(dump["skinSellect1"]["value"], 2);
  EXPECT_EQ(dump["skinSellect-1"]["value"], 1);
  EXPECT_EQ(dump["skinSellect-2"]["value"], 1);
  EXPECT_EQ(dump["skinSellect-3"]["value"], 2) << "the other kinds keep their placeholders";
  EXPECT_EQ(dump["NumCoin"]["value"], 400);
}

TEST(SimMenus, TheFirstWinOffersTheRatePromptAndYesOpensTheStoreListingOnce) {
  TempFolder dir;
  // With fill=0 no advert comes between the win and the prompt. The run ends at the first
  // link_opened, so the RateGame write must have happened by then.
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
  bool rated = false;
  for (auto& e : OfKind(ev, "prefs")) rated |= e["key"] == "RateGame" && e["value"] == 1;
  EXPECT_TRUE(rated);
}

}  // namespace
