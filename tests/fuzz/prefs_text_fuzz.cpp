// Text values in the preference store: any bytes under any key come back exactly, from the SQLite
// file and from memory, and the preference dump prints them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"

namespace {
sd::SqlitePrefs& Store() {
  static std::string path = [] {
    char dir[] = "/tmp/sd-fuzz-prefs-XXXXXX";
    std::string d = ::mkdtemp(dir) ? dir : "/tmp";
    return d + "/prefs.db";
  }();
  static sd::SqlitePrefs store(path);
  return store;
}

void Check(sd::PrefsBackend& store, const std::string& key, const std::string& value) {
  store.Set(key, value);
  auto got = store.Get(key);
  if (!got || *got != sd::PrefValue(value)) __builtin_trap();
  (void)sd::DumpText(sd::DumpPrefs(store));
  (void)sd::PrefValueText(*got);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte splits the rest into key and value.
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = rest.empty() ? 0 : data[0] % (rest.size() + 1);
  const std::string key = rest.substr(0, cut), value = rest.substr(cut);
  sd::MemoryPrefs memory;
  Check(memory, key, value);
  sd::SqlitePrefs& file = Store();
  Check(file, key, value);
  file.Delete(key);
  if (file.Has(key)) __builtin_trap();
  return 0;
}
