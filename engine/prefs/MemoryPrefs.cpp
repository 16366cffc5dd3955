/*
 * Keeps preferences in a map that lasts as long as the object, handing out copies so callers never
 * hold references into it.
 */
#include "engine/prefs/MemoryPrefs.h"

namespace sd {

std::optional<PrefValue> MemoryPrefs::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryPrefs::Set(const std::string& key, const PrefValue& value) { values_[key] = value; }
void MemoryPrefs::Delete(const std::string& key) { values_.erase(key); }
void MemoryPrefs::DeleteAll() { values_.clear(); }

std::vector<PrefEntry> MemoryPrefs::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  // The map iterates in key order, which gives the sorting the interface asks for.
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

}  // namespace sd
