/*
 * Keeps preferences in a map, and moves values the game cannot use to a separate list that later
 * writes and deletes leave alone.
 */
#include "engine/prefs/MemoryPrefs.h"

#include <algorithm>

namespace sd {

std::optional<PrefValue> MemoryPrefs::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemoryPrefs::Set(const std::string& key, const PrefValue& value) { values_[key] = value; }
void MemoryPrefs::Delete(const std::string& key) { values_.erase(key); }
void MemoryPrefs::DeleteAll() { values_.clear(); }

void MemoryPrefs::SetAside(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  // Indexed by the variant's alternative, so the words must keep PrefValue's order.
  static constexpr const char* kHeld[] = {"integer", "real", "text"};
  aside_.push_back(
      {key, PrefTypeName(TypeOf(it->second)), kHeld[it->second.index()], PrefValueText(it->second), true});
  // Entries with the same key stay in the order they were set aside.
  std::stable_sort(aside_.begin(), aside_.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  // Erased last, since the entry above is read through `it`.
  values_.erase(it);
}

std::vector<PrefEntry> MemoryPrefs::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

}  // namespace sd
