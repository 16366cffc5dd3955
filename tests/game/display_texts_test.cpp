// The shipped display-text tables: every text a scene shows and every text the code passes is a
// key, Spanish has them all, and the interface's fonts draw every character of every table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Reset.h"
#include "engine/runtime/GameSettings.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextTable.h"

namespace {

using nlohmann::json;
using sd::TextTable;

class DisplayTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::ResetAll();
    std::string error;
    ASSERT_TRUE(sd::LoadGameSettings("settings.json", error)) << error;
  }
  void TearDown() override { sd::ResetAll(); }

  // Whether `text` is a key, or what a pattern key ("Level {}") makes.
  static bool Covered(const std::string& text) {
    if (TextTable::Has(text)) return true;
    static const std::regex placeholder(R"(\\\{[^{}]*\\\})");
    for (const std::string& key : TextTable::Keys()) {
      if (key.find('{') == std::string::npos) continue;
      std::string pattern = std::regex_replace(key, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
      pattern = std::regex_replace(pattern, placeholder, ".+");
      if (std::regex_match(text, std::regex(pattern))) return true;
    }
    return false;
  }
};

void CollectTexts(const json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (j.value("type", "") == "Text" && j.contains("text") && j["text"].is_string()) out.insert(j["text"]);
    for (auto& [k, v] : j.items()) {
      if (k.size() > 9 && k.substr(k.size() - 9) == "Text.text" && v.is_string())
        out.insert(v.get<std::string>());
      CollectTexts(v, out);
    }
  } else if (j.is_array()) {
    for (const json& v : j) CollectTexts(v, out);
  }
}

TEST_F(DisplayTexts, EveryTextOfTheScenesAndTheCatalogueIsAKey) {
  std::set<std::string> texts;
  std::string error;
  for (const char* file : {"scenes/start.json", "prefabs/level_canvas.json", "prefabs/persistent_root.json",
                           "prefabs/progress_bar.json", "scenes/levels/level01.json"}) {
    auto doc = sd::Assets::ReadJson(file, error);
    ASSERT_TRUE(doc) << error;
    CollectTexts(*doc, texts);
  }
  auto shop = sd::Assets::ReadJson("data/shop.json", error);
  ASSERT_TRUE(shop) << error;
  for (auto& [list, items] : shop->items())
    for (const json& item : items) texts.insert(item["name"].get<std::string>());
  for (const std::string& t : texts) {
    // Numbers and coin counts need no key.
    if (!std::regex_search(std::regex_replace(t, std::regex("<sprite=[^>]*>"), ""), std::regex("[A-Za-z]")))
      continue;
    EXPECT_TRUE(Covered(t)) << "\"" << t << "\" is not in data/texts.json";
  }
}

TEST_F(DisplayTexts, TheCodesNoticesAndDialogsAreKeysAndTheAllLevelsNoticeHasItsNewWording) {
  for (const char* key :
       {"Not enough coins.\nWatch video to collect coins.",
        "There are no more rewards today. Come back later!", "No video is ready yet. Try again in a moment.",
        "Rate us", "Please rate and help us get better.", "Round 1", "Round 2", "Level {}", "Race {}", "ON",
        "OFF", "{0} of {1}", "Round 2 is next", "Level {0} complete"})
    EXPECT_TRUE(TextTable::Has(key)) << key;
  EXPECT_EQ(sd::Tr("Congratulations!\nYou win all level, new level comming soon."),
            "Congratulations! You have finished every level.\nNew levels are coming soon.");
}

TEST_F(DisplayTexts, SpanishTranslatesEveryKey) {
  ASSERT_TRUE(TextTable::SetLanguage("es"));
  int same = 0;
  for (const std::string& key : TextTable::Keys()) {
    TextTable::SetLanguage("en");
    const std::string english = sd::Tr(key);
    TextTable::SetLanguage("es");
    same += sd::Tr(key) == english;
  }
  EXPECT_EQ(sd::Tr("PLAY"), "JUGAR");
  // Names, numbers and a few words are the same in both ("OK", "NO", "Robot").
  EXPECT_LT(same, 20);
}

TEST_F(DisplayTexts, TheFontsDrawEveryCharacterOfEveryTable) {
  // Every build draws with the one baked interface font (assets/fonts/), the web build too.
  const sd::Font& font = sd::Font::Get();
  ASSERT_TRUE(font.ok());
  for (char32_t c : TextTable::Characters()) {
    if (c < 32) continue;  // line breaks
    EXPECT_TRUE(font.Has(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
