/*
 * Keeps resets in one list, sorted at each registration, so running them is a plain walk.
 */
#include "engine/core/Reset.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sd {

namespace {
struct Entry {
  ResetOrder order;
  std::string name;
  std::function<void()> reset;
};
// Built on first call, so registrars in other files may run before this file's own statics.
std::vector<Entry>& entries() {
  static std::vector<Entry> e;  // filled during static initialisation, never reset itself
  return e;
}
}  // namespace

bool Resets::Add(ResetOrder order, const char* name, std::function<void()> reset) {
  auto& e = entries();
  e.push_back({order, name, std::move(reset)});
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return true;
}

void Resets::RunAll() {
  // A reset must not call Add: growing the list would invalidate this loop.
  for (const Entry& e : entries()) e.reset();
}

int Resets::count() { return static_cast<int>(entries().size()); }

}  // namespace sd
