#pragma once
// A preference backend that keeps its values in memory only: the default, and the tests' store.
#include <map>

#include "engine/prefs/PrefsBackend.h"

namespace sd {

class MemoryPrefs final : public PrefsBackend {
 public:
  std::optional<PrefValue> Get(const std::string& key) const override;
  void Set(const std::string& key, const PrefValue& value) override;
  void Delete(const std::string& key) override;
  void DeleteAll() override;
  std::vector<PrefEntry> Entries() const override;
  void SetAside(const std::string& key) override;
  std::vector<UnreadableEntry> Unreadable() const override { return aside_; }

 private:
  std::map<std::string, PrefValue> values_;
  std::vector<UnreadableEntry> aside_;
};

}  // namespace sd
