#pragma once
// A text store in memory that holds its callers to the contract of a real one (the browser's
// local storage keeps UTF-16 text: no NUL, nothing that is not valid UTF-8), and can be told to
// refuse writes. Shared between copies, so a second backend can open what a first one wrote.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/prefs/TextPrefs.h"

namespace sd::testing {

// Whether `s` is valid UTF-8 without NUL bytes and without UTF-16 surrogates.
inline bool IsStorableText(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 0x2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

class MemoryTextStore final : public TextStore {
 public:
  struct Data {
    std::map<std::string, std::string> entries;
    bool refuse = false;
    int refused = 0;
    // When not negative: the writes and removals still carried out, as by a page that is then
    // killed; the later ones are lost without a word.
    int live = -1;
    bool Lost() {
      if (live < 0) return false;
      if (live == 0) return true;
      --live;
      return false;
    }
  };
  explicit MemoryTextStore(std::shared_ptr<Data> data = std::make_shared<Data>()) : data_(std::move(data)) {}

  std::vector<std::string> Keys() const override {
    std::vector<std::string> keys;
    for (const auto& [k, v] : data_->entries) keys.push_back(k);
    return keys;
  }
  std::optional<std::string> Get(const std::string& key) const override {
    auto it = data_->entries.find(key);
    if (it == data_->entries.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string& key, const std::string& value, std::string& error) override {
    EXPECT_TRUE(IsStorableText(key)) << "key not storable as text: " << ::testing::PrintToString(key);
    EXPECT_TRUE(IsStorableText(value)) << "value not storable as text: " << ::testing::PrintToString(value);
    if (data_->refuse) {
      ++data_->refused;
      error = "QuotaExceededError";
      return false;
    }
    if (!data_->Lost()) data_->entries[key] = value;
    return true;
  }
  void Remove(const std::string& key) override {
    if (!data_->Lost()) data_->entries.erase(key);
  }

 private:
  std::shared_ptr<Data> data_;
};

}  // namespace sd::testing
