/*
 * Keeps the interface's display texts, one table a language, in a single process-wide state and
 * answers look-ups from it. Load and LoadFromJson both read the base table first, check each
 * translation against it and pass the finished list to Install, which replaces the state in one
 * step, so a failed load leaves the old tables in use. A look-up goes from the current language to
 * the base table to the key itself. The revision rises with loads, real language changes and
 * resets, so callers can tell that kept texts are stale.
 */
#include "engine/ui/TextTable.h"

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Reset.h"
#include "engine/ui/Font.h"

namespace sd {

namespace {

using nlohmann::json;

struct Table {
  std::string code, name;
  std::map<std::string, std::string> texts;
};

struct State {
  std::vector<Table> tables;  // the base table first
  size_t current = 0;
  std::uint64_t revision = 0;
};

State& state() {
  static State s;
  return s;
}

// The revision is carried over a reset and raised, not set back to 0, because a layout stamped
// with an old number could otherwise match a later set of tables.
SD_ON_RESET(TextTable, ResetOrder::Engine, [] {
  const std::uint64_t revision = state().revision + 1;
  state() = State{};
  state().revision = revision;
})

// The placeholders and sprite tags of a text, which its display texts must keep.
std::multiset<std::string> Tokens(const std::string& text) {
  // For "Level {0} <sprite=0>" the tokens are "{0}" and "<sprite=0>". A multiset ignores order, so
  // a translation may move them, but it counts repeats, so "{} {}" does not match "{}".
  static const std::regex token(R"(\{[^{}]*\}|<sprite=[^>]*>)");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// A null base means the base table itself is being read; with a null translations list that field
// is ignored. The table is filled as the checks go on, so after a false return it may be half full
// and the caller must drop it.
bool ReadTable(const json& doc, const std::string& file, const Table* base, Table& out,
               std::vector<std::string>* translations, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = file + ": " + what;
    return false;
  };
  if (!doc.is_object()) return fail("expected an object with \"language\", \"name\" and \"texts\"");
  for (const char* key : {"language", "name"}) {
    if (!doc.contains(key) || !doc[key].is_string() || doc[key].get<std::string>().empty())
      return fail(std::string("field '") + key + "': expected a non-empty text");
  }
  out.code = doc["language"].get<std::string>();
  out.name = doc["name"].get<std::string>();
  if (!doc.contains("texts") || !doc["texts"].is_object())
    return fail("field 'texts': expected an object of key to display text");
  for (auto& [key, value] : doc["texts"].items()) {
    if (!value.is_string() || value.get<std::string>().empty())
      return fail("key \"" + key + "\": expected a non-empty display text");
    const std::string text = value.get<std::string>();
    // Extra keys are refused, but missing ones pass: Translate falls back to the base table for
    // them.
    if (base && !base->texts.count(key)) return fail("key \"" + key + "\" is not in the base table");
    if (Tokens(key) != Tokens(text))
      return fail("key \"" + key + "\": the display text must keep the key's placeholders and sprite tags");
    out.texts[key] = text;
  }
  if (translations && doc.contains("translations")) {
    if (!doc["translations"].is_array()) return fail("field 'translations': expected a list of table files");
    for (const json& t : doc["translations"]) {
      if (!t.is_string()) return fail("field 'translations': expected a list of table files");
      translations->push_back(t.get<std::string>());
    }
  }
  return true;
}

bool Install(std::vector<Table> tables, std::string& error, const std::string& file) {
  std::set<std::string> codes;
  for (const Table& t : tables)
    if (!codes.insert(t.code).second) {
      error = file + ": language '" + t.code + "' has two tables";
      return false;
    }
  State& s = state();
  // The code is copied before the old tables are replaced, so the language in use survives a
  // reload even if its index changes. When no new table has that code, index 0, the base table,
  // takes over.
  const std::string was = s.tables.empty() ? std::string() : s.tables[s.current].code;
  s.tables = std::move(tables);
  s.current = 0;
  for (size_t i = 0; i < s.tables.size(); ++i)
    if (s.tables[i].code == was) s.current = i;
  ++s.revision;
  return true;
}

}  // namespace

bool TextTable::Load(const std::string& file, std::string& error) {
  auto doc = Assets::ReadJson(file, error);
  if (!doc) return false;
  std::vector<Table> tables(1);
  std::vector<std::string> translations;
  if (!ReadTable(*doc, file, nullptr, tables[0], &translations, error)) return false;
  for (const std::string& t : translations) {
    auto tdoc = Assets::ReadJson(t, error);
    if (!tdoc) return false;
    Table table;
    if (!ReadTable(*tdoc, t, &tables[0], table, nullptr, error)) return false;
    tables.push_back(std::move(table));
  }
  return Install(std::move(tables), error, file);
}

bool TextTable::LoadFromJson(const std::string& baseText, const std::vector<std::string>& translationTexts,
                             std::string& error) {
  std::vector<Table> tables(1);
  json base = json::parse(baseText, nullptr, false);
  if (base.is_discarded()) return error = "texts: not valid JSON", false;
  if (!ReadTable(base, "texts", nullptr, tables[0], nullptr, error)) return false;
  for (size_t i = 0; i < translationTexts.size(); ++i) {
    const std::string name = "translation " + std::to_string(i + 1);
    json doc = json::parse(translationTexts[i], nullptr, false);
    if (doc.is_discarded()) return error = name + ": not valid JSON", false;
    Table table;
    if (!ReadTable(doc, name, &tables[0], table, nullptr, error)) return false;
    tables.push_back(std::move(table));
  }
  return Install(std::move(tables), error, "texts");
}

// The result may refer to the key itself, so the key must outlive it; a reference into a table
// lasts until the next load or reset.
const std::string& TextTable::Translate(const std::string& key) {
  const State& s = state();
  if (s.tables.empty()) return key;
  const auto& in = s.tables[s.current].texts;
  if (auto it = in.find(key); it != in.end()) return it->second;
  const auto& base = s.tables.front().texts;
  if (auto it = base.find(key); it != base.end()) return it->second;
  return key;
}

// The base table alone is enough, since ReadTable lets no translation hold a key it lacks.
bool TextTable::Has(const std::string& key) {
  return !state().tables.empty() && state().tables.front().texts.count(key) > 0;
}

std::vector<std::string> TextTable::Languages() {
  std::vector<std::string> out;
  for (const Table& t : state().tables) out.push_back(t.code);
  return out;
}

std::string TextTable::LanguageName(const std::string& code) {
  for (const Table& t : state().tables)
    if (t.code == code) return t.name;
  return code;
}

bool TextTable::SetLanguage(const std::string& code) {
  State& s = state();
  for (size_t i = 0; i < s.tables.size(); ++i) {
    if (s.tables[i].code != code) continue;
    // Choosing the language already in use leaves the revision alone, so kept layouts stay good.
    if (s.current != i) {
      s.current = i;
      ++s.revision;
    }
    return true;
  }
  return false;
}

const std::string& TextTable::language() {
  static const std::string none;
  const State& s = state();
  return s.tables.empty() ? none : s.tables[s.current].code;
}

// Keeps the part before the first mark and lowers it: "es_ES.UTF-8" gives "es". Table codes are
// compared as written, so a table can match just when its code is lower case and holds none of
// these marks.
std::string TextTable::ForLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const Table& t : state().tables)
    if (t.code == code) return code;
  return state().tables.empty() ? std::string() : state().tables.front().code;
}

std::uint64_t TextTable::revision() { return state().revision; }

std::u32string TextTable::Characters() {
  // The set drops repeats and leaves the characters in code point order.
  std::set<char32_t> chars;
  for (const Table& t : state().tables) {
    for (char32_t c : DecodeUtf8(t.name)) chars.insert(c);
    for (const auto& [key, text] : t.texts) {
      for (char32_t c : DecodeUtf8(key)) chars.insert(c);
      for (char32_t c : DecodeUtf8(text)) chars.insert(c);
    }
  }
  return std::u32string(chars.begin(), chars.end());
}

std::vector<std::string> TextTable::Keys() {
  std::vector<std::string> out;
  if (!state().tables.empty())
    for (const auto& [key, text] : state().tables.front().texts) out.push_back(key);
  return out;
}

}  // namespace sd
