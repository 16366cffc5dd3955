#pragma once
// The display texts of the interface: one table a language, keyed by the text the code (or a
// scene) gives a label, so the code keeps its own texts and what a player reads comes from the
// table. Labels look their text up as they are laid out; a text the table lacks is shown as it is.
//
// The base table ("data/texts.json", named by settings.json) lists every key with the text shown
// in its own language, and the files of its translations, each one more table of the same keys:
//
//   {"language": "en", "name": "English", "translations": ["data/texts.es.json"],
//    "texts": {"PLAY": "PLAY", "Level {}": "Level {}", ...}}
//
// A display text keeps the key's placeholders ("{}", "{0}") and sprite tags ("<sprite=0>"), so a
// formatted text can never fail; a translation holds no key the base table lacks.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class TextTable {
 public:
  // Reads the base table and its translations (below the assets folder). False with one message
  // naming the file and the key when a table is wrong; the tables in use stay as they were.
  static bool Load(const std::string& file, std::string& error);
  // Reads tables given as JSON values (tests); `file` names them in messages.
  static bool LoadFromJson(const std::string& baseText, const std::vector<std::string>& translationTexts,
                           std::string& error);

  // The display text for `key` in the language in use; `key` itself when no table has it.
  static const std::string& Translate(const std::string& key);
  // Whether the base table has the key.
  static bool Has(const std::string& key);

  // Language codes, the base table's first, and a language's own name for itself.
  static std::vector<std::string> Languages();
  static std::string LanguageName(const std::string& code);
  // Switches language; false (and no change) for a language without a table.
  static bool SetLanguage(const std::string& code);
  static const std::string& language();
  // The table's language for a system or browser locale ("es_ES.UTF-8", "es-419", "ES"), or the
  // base language when there is no table for it.
  static std::string ForLocale(std::string_view locale);
  // Rises at every load and language change: for labels that keep a laid-out text.
  static std::uint64_t revision();

  // Every character any table can show, keys, texts and language names: the glyphs the
  // interface's font needs (Font.cpp bakes them; the web build's font subset must hold them).
  static std::u32string Characters();
  // Every key of the base table.
  static std::vector<std::string> Keys();
};

// Translate(key), for short calls.
inline const std::string& Tr(const std::string& key) { return TextTable::Translate(key); }

// The display text of a pattern key ("Level {}") with its arguments filled in. The table keeps
// every display text's placeholders as its key has them, so this formats whatever the language.
template <class... A>
std::string TrFormat(const std::string& key, A&&... args) {
  return fmt::format(fmt::runtime(Tr(key)), std::forward<A>(args)...);
}

}  // namespace sd
