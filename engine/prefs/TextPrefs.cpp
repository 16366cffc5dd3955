#include "engine/prefs/TextPrefs.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace sd {

namespace {

// Where an entry that cannot be read is kept. An escaped key never holds a bare '%' followed by
// a letter past 'F', so this never meets a value's key.
constexpr const char* kSetAside = "%unreadable:";

// The length of the valid UTF-8 sequence (other than NUL) that starts at s[i], or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  if (c >= 0x01 && c <= 0x7f) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no UTF-16 surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xbf) return 0;
  return n;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string TextPrefs::Escape(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = bytes[i] == '%' ? 0 : Utf8Length(bytes, i);
    if (n == 0) {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(bytes[i]));
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

std::optional<std::string> TextPrefs::Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string TextPrefs::Encode(const PrefValue& value) {
  switch (TypeOf(value)) {
    case PrefType::Int: return fmt::format("i:{}", std::get<std::int32_t>(value));
    // Nine significant digits bring every float back exactly.
    case PrefType::Float: return fmt::format("f:{:.9g}", std::get<float>(value));
    case PrefType::String: return "s:" + Escape(std::get<std::string>(value));
  }
  return {};
}

std::optional<PrefValue> TextPrefs::Decode(const std::string& text) {
  if (text.size() < 2 || text[1] != ':') return std::nullopt;
  const std::string body = text.substr(2);
  switch (text[0]) {
    case 'i': {
      std::int32_t v = 0;
      auto r = std::from_chars(body.data(), body.data() + body.size(), v);
      if (body.empty() || r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
      return PrefValue(v);
    }
    case 'f': {
      if (body.empty() || body.find_first_of(" \t\n\r\f\v") != std::string::npos) return std::nullopt;
      char* end = nullptr;
      // Denormals set ERANGE and are values like any other here: only the end is checked.
      const float v = std::strtof(body.c_str(), &end);
      if (end != body.c_str() + body.size()) return std::nullopt;
      return PrefValue(v);
    }
    case 's': {
      auto v = Unescape(body);
      if (!v) return std::nullopt;
      return PrefValue(std::move(*v));
    }
  }
  return std::nullopt;
}

namespace {

// Where a write of several keys is kept while it is made, on a store without transactions. Like
// the set-aside prefix it never meets an escaped key.
constexpr const char* kJournal = "%journal";

// A write of several keys as one text: [["s", key, entry text], ["d", key], ["a"]], keys escaped.
std::string EncodeJournal(const std::vector<PrefChange>& changes) {
  nlohmann::json out = nlohmann::json::array();
  for (const PrefChange& c : changes) {
    switch (c.kind) {
      case PrefChange::Kind::Set:
        out.push_back({"s", TextPrefs::Escape(c.key), TextPrefs::Encode(c.value)});
        break;
      case PrefChange::Kind::Delete: out.push_back({"d", TextPrefs::Escape(c.key)}); break;
      case PrefChange::Kind::DeleteAll: out.push_back({"a"}); break;
    }
  }
  return out.dump();
}

}  // namespace

TextPrefs::TextPrefs(std::unique_ptr<TextStore> store, std::string prefix)
    : store_(std::move(store)), prefix_(std::move(prefix)) {
  const std::string setAside = prefix_ + kSetAside, journal = prefix_ + kJournal;
  auto ours = [&](const std::string& entry) {
    return entry.compare(0, prefix_.size(), prefix_) == 0 &&
           entry.compare(0, setAside.size(), setAside) != 0 && entry != journal;
  };
  // A write of several keys that a kill cut short is finished first: the journal holds all of it.
  if (auto text = store_->Get(journal)) {
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    std::string error;
    if (doc.is_array()) {
      for (const auto& c : doc) {
        if (!c.is_array() || c.empty() || !c[0].is_string()) continue;
        const std::string op = c[0].get<std::string>();
        if (op == "s" && c.size() == 3 && c[1].is_string() && c[2].is_string())
          store_->Set(prefix_ + c[1].get<std::string>(), c[2].get<std::string>(), error);
        else if (op == "d" && c.size() == 2 && c[1].is_string())
          store_->Remove(prefix_ + c[1].get<std::string>());
        else if (op == "a")
          for (const std::string& entry : store_->Keys())
            if (ours(entry)) store_->Remove(entry);
      }
    }
    store_->Remove(journal);
    Log::Info("====> preferences: finished a write of several values that was cut short");
  }
  for (const std::string& entry : store_->Keys()) {
    if (!ours(entry)) continue;
    const std::string stored = entry.substr(prefix_.size());
    auto text = store_->Get(entry);
    if (!text) continue;
    auto key = Unescape(stored);
    auto value = key ? Decode(*text) : std::nullopt;
    if (key && value) {
      values_[*key] = std::move(*value);
      continue;
    }
    // Keep what was there where it can be found again, and let the game start from the default.
    std::string error;
    const std::string aside = setAside + stored;
    if (store_->Set(aside, *text, error)) {
      store_->Remove(entry);
      Log::Warning("preferences: the stored entry '{}' holds '{}', which is not a value; it is kept as '{}'",
                   entry, text->substr(0, 80), aside);
    } else {
      Log::Warning("preferences: the stored entry '{}' holds '{}', which is not a value; it is ignored ({})",
                   entry, text->substr(0, 80), error);
    }
  }
}

std::optional<PrefValue> TextPrefs::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void TextPrefs::Refused(const std::string& what, const std::string& error) {
  if (persistent_)
    Log::Error(
        "preferences: the browser's storage refused to keep {} ({}); this session's changes may be lost",
        what, error);
  persistent_ = false;
}

bool TextPrefs::Write(const std::string& key, const std::string& text) {
  std::string error;
  if (store_->Set(prefix_ + Escape(key), text, error)) return true;
  Refused("'" + key + "'", error);
  return false;
}

void TextPrefs::Change(const PrefChange& c) {
  switch (c.kind) {
    case PrefChange::Kind::Set:
      values_[c.key] = c.value;
      Write(c.key, Encode(c.value));
      break;
    case PrefChange::Kind::Delete:
      values_.erase(c.key);
      store_->Remove(prefix_ + Escape(c.key));
      break;
    case PrefChange::Kind::DeleteAll: {
      values_.clear();
      // Also what another page of the site wrote since this one started; set-aside entries stay.
      const std::string setAside = prefix_ + kSetAside, journal = prefix_ + kJournal;
      for (const std::string& entry : store_->Keys())
        if (entry.compare(0, prefix_.size(), prefix_) == 0 &&
            entry.compare(0, setAside.size(), setAside) != 0 && entry != journal)
          store_->Remove(entry);
      break;
    }
  }
}

bool TextPrefs::Apply(const std::vector<PrefChange>& changes) {
  if (changes.empty()) return true;
  const bool atomic = store_->Atomic(), wasPersistent = persistent_;
  bool journal = persistent_ && !atomic && changes.size() > 1;
  if (journal) {
    std::string error;
    if (!store_->Set(prefix_ + kJournal, EncodeJournal(changes), error)) {
      Refused("a change of several values", error);
      journal = false;
    }
  }
  if (atomic) store_->Begin();
  for (const PrefChange& c : changes) Change(c);
  if (journal) store_->Remove(prefix_ + kJournal);
  if (atomic) {
    std::string error;
    if (!store_->Commit(error))
      Refused(changes.size() == 1 ? "a value" : "a change of several values", error);
  }
  // Refused now: said once, and the values play on from memory. Kept in memory from before: as
  // told when that began.
  return !(wasPersistent && !persistent_);
}

void TextPrefs::Set(const std::string& key, const PrefValue& value) {
  Apply({PrefChange{PrefChange::Kind::Set, key, value}});
}

void TextPrefs::SetAside(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  const std::string entry = prefix_ + Escape(key);
  std::string error;
  if (store_->Set(prefix_ + kSetAside + Escape(key), Encode(it->second), error)) store_->Remove(entry);
  values_.erase(it);
}

void TextPrefs::Delete(const std::string& key) { Apply({PrefChange{PrefChange::Kind::Delete, key, {}}}); }

void TextPrefs::DeleteAll() { Apply({PrefChange{PrefChange::Kind::DeleteAll, {}, {}}}); }

std::vector<PrefEntry> TextPrefs::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

}  // namespace sd
