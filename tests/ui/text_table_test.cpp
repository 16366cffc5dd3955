// The display-text tables: lookups by the code's text, languages, and the checks that keep a
// translation from breaking a formatted text.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTable.h"

namespace {

using sd::TextTable;

// Only "old wording" has a display text that differs from its key, so a test can tell a hit in the
// base table from a key handed back unchanged.
const char* kBase = R"({"language": "en", "name": "English", "texts": {
  "PLAY": "PLAY", "Level {}": "Level {}", "old wording": "New wording.", "+{0} <sprite=0>": "+{0} <sprite=0>"}})";
// Leaves out "old wording" so that lookups in Spanish have a key to fall back on; the other
// entries keep the {} and <sprite=0> parts of their keys, which loading insists on.
const char* kSpanish = R"({"language": "es", "name": "Español", "texts": {
  "PLAY": "JUGAR", "Level {}": "Nivel {}", "+{0} <sprite=0>": "+{0} <sprite=0>"}})";

class TextTables : public ::testing::Test {
 protected:
  void SetUp() override {
    sd::ResetAll();
    std::string error;
    // A fatal failure here keeps the test body from running, so each test can count on both tables
    // being loaded, with English in use.
    ASSERT_TRUE(TextTable::LoadFromJson(kBase, {kSpanish}, error)) << error;
  }
  void TearDown() override { sd::ResetAll(); }
};

TEST_F(TextTables, TheCodesTextLooksUpItsDisplayTextInTheLanguageInUse) {
  EXPECT_EQ(TextTable::language(), "en");
  EXPECT_EQ(sd::Tr("old wording"), "New wording.");
  // A key that no table holds comes back as it is, unlike the fallback below, where the base table
  // supplies the text.
  EXPECT_EQ(sd::Tr("not in any table"), "not in any table");
  EXPECT_EQ(sd::TrFormat("Level {}", 7), "Level 7");
  ASSERT_TRUE(TextTable::SetLanguage("es"));
  EXPECT_EQ(sd::Tr("PLAY"), "JUGAR");
  EXPECT_EQ(sd::TrFormat("Level {}", 7), "Nivel 7");
  EXPECT_EQ(sd::Tr("old wording"), "New wording.") << "a key the translation lacks: the base text";
  EXPECT_FALSE(TextTable::SetLanguage("fr"));
  EXPECT_EQ(TextTable::language(), "es");
  EXPECT_EQ(TextTable::Languages(), (std::vector<std::string>{"en", "es"}));
  EXPECT_EQ(TextTable::LanguageName("es"), "Español");

  // A label shows its text through the table, at once when the language changes.
  sd::GameObject* go = sd::World::Get().CreateObject("Label");
  auto* label = go->AddComponent<sd::Text>();
  label->text = "PLAY";
  EXPECT_EQ(label->shownText(), "JUGAR");
  // Taken while Spanish is in use; the switch back only has to raise it, by whatever amount. The
  // label's text stays the key "PLAY" throughout.
  const auto before = TextTable::revision();
  TextTable::SetLanguage("en");
  EXPECT_GT(TextTable::revision(), before);
  EXPECT_EQ(label->shownText(), "PLAY");
}

TEST_F(TextTables, ALocalePicksItsLanguageOrTheBaseOne) {
  struct Case {
    const char* locale;
    const char* language;
  } cases[] = {{"es_ES.UTF-8", "es"}, {"es-419", "es"}, {"ES", "es"},
               {"fr_FR", "en"},       {"", "en"},       {"C", "en"}};
  for (const Case& c : cases) EXPECT_EQ(TextTable::ForLocale(c.locale), c.language) << c.locale;
}

TEST_F(TextTables, ABrokenTableIsRefusedWithTheFileAndTheKeyAndTheTablesInUseStay) {
  struct Case {
    std::string translation;
    std::string error;
  } cases[] = {
      {R"({"language": "es", "name": "Español", "texts": {"Level {}": "Nivel"}})",
       "translation 1: key \"Level {}\": the display text must keep the key's placeholders and sprite tags"},
      {R"({"language": "es", "name": "Español", "texts": {"+{0} <sprite=0>": "+{0}"}})",
       "translation 1: key \"+{0} <sprite=0>\": the display text must keep"},
      {R"({"language": "es", "name": "Español", "texts": {"SHOP": "TIENDA"}})",
       "translation 1: key \"SHOP\" is not in the base table"},
      {R"({"language": "es", "texts": {}})", "translation 1: field 'name': expected a non-empty text"},
      {R"({"language": "en", "name": "English", "texts": {}})", "texts: language 'en' has two tables"},
      {R"({"language": "es", "name": "Español", "texts": {"PLAY": 3}})",
       "translation 1: key \"PLAY\": expected a non-empty display text"},
  };
  // Spanish has to be in use here: "PLAY" reads the same in English as its key, so only "JUGAR"
  // shows that both the translation and the chosen language outlive a refused load.
  TextTable::SetLanguage("es");
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(TextTable::LoadFromJson(kBase, {c.translation}, error)) << c.translation;
    // Searching backwards from position 0 can match only at the start, so each expected error is a
    // prefix; the second case stops at "must keep".
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(sd::Tr("PLAY"), "JUGAR") << "the tables in use stay";
  }
}

TEST_F(TextTables, TheCharactersOfEveryTableAreListedForTheFont) {
  // English is in use, yet the J of "JUGAR" must be listed, and so must ñ, which occurs only in
  // the language name "Español".
  const std::u32string chars = TextTable::Characters();
  for (char32_t c : std::u32string(U"JUGARNivñwo.+<>=0{}"))
    EXPECT_NE(chars.find(c), std::u32string::npos) << static_cast<unsigned>(c);
}

}  // namespace
