#include "engine/prefs/web/BrowserPrefs.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/TextPrefs.h"

namespace {

// Texts cross as UTF-8 in wasm memory; the page never builds script from them. (JavaScript
// below: not for clang-format.)
// clang-format off

// 2 when local storage can be written, 1 when it can only be read (full), else 0; the browser's
// reason in `why`.
EM_JS(int, sd_storage_probe, (char* why, int size), {
  var readable = 0;
  try {
    readable = localStorage.length >= 0 ? 1 : 0;
    var probe = 'stickdash-probe';
    localStorage.setItem(probe, '1');
    localStorage.removeItem(probe);
    return 2;
  } catch (e) {
    stringToUTF8(String(e && e.name ? e.name + ': ' + e.message : e), why, size);
    return readable;
  }
});

// The page's IndexedDB store (Module.sdPrefs, opened and read whole by the page before the game
// starts: see apps/web/page/index.html): its entries in memory, and the writes of one change
// handed to the database as one transaction with strict durability, so they are on disk, all of
// them or none, when it completes.
EM_JS(int, sd_idb_open, (), { return Module.sdPrefs && Module.sdPrefs.db ? 1 : 0; });

EM_JS(int, sd_idb_keys, (char* out, int size), {
  var text = JSON.stringify(Array.from(Module.sdPrefs.entries.keys()));
  var n = lengthBytesUTF8(text);
  if (out && size > n) stringToUTF8(text, out, size);
  return n;
});

EM_JS(int, sd_idb_get, (const char* key, char* out, int size), {
  var value = Module.sdPrefs.entries.get(UTF8ToString(key));
  if (value === undefined) return -1;
  var n = lengthBytesUTF8(value);
  if (out && size > n) stringToUTF8(value, out, size);
  return n;
});

EM_JS(void, sd_idb_change, (const char* key, const char* value, int remove), {
  var p = Module.sdPrefs, k = UTF8ToString(key);
  if (remove) p.entries.delete(k);
  else p.entries.set(k, UTF8ToString(value));
  var op = remove ? [k] : [k, UTF8ToString(value)];
  if (p.batch) p.batch.push(op);
  else p.commit([op]);
});

EM_JS(void, sd_idb_begin, (), { Module.sdPrefs.batch = []; });

// 0 with the reason in `why` when an earlier transaction was refused (the browser says so after
// the write, so the game hears it at the next one).
EM_JS(int, sd_idb_commit, (char* why, int size), {
  var p = Module.sdPrefs, ops = p.batch || [];
  p.batch = null;
  if (ops.length) p.commit(ops);
  if (!p.failed) return 1;
  stringToUTF8(p.failed, why, size);
  return 0;
});

// The keys as a JSON array; returns the length in UTF-8 bytes, and copies the text when `out`
// has room for it (call once to size, once to fill).
EM_JS(int, sd_storage_keys, (char* out, int size), {
  var keys = [];
  try {
    for (var i = 0; i < localStorage.length; ++i) keys.push(localStorage.key(i));
  } catch (e) {
  }
  var text = JSON.stringify(keys);
  var n = lengthBytesUTF8(text);
  if (out && size > n) stringToUTF8(text, out, size);
  return n;
});

// The value's length in UTF-8 bytes (-1 when absent), copied into `out` when it fits.
EM_JS(int, sd_storage_get, (const char* key, char* out, int size), {
  var value = null;
  try {
    value = localStorage.getItem(UTF8ToString(key));
  } catch (e) {
  }
  if (value === null) return -1;
  var n = lengthBytesUTF8(value);
  if (out && size > n) stringToUTF8(value, out, size);
  return n;
});

EM_JS(int, sd_storage_set, (const char* key, const char* value, char* why, int size), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    stringToUTF8(String(e && e.name ? e.name + ': ' + e.message : e), why, size);
    return 0;
  }
});

EM_JS(void, sd_storage_remove, (const char* key), {
  try {
    localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

// clang-format on

// Calls `fill(buffer, size)` once to size the text and once to copy it.
template <class Fill>
std::string Fetch(Fill fill, int n) {
  if (n < 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  fill(out.data(), n + 1);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The keys in a JSON list of texts, as both stores' key lists come; anything else is no key.
std::vector<std::string> KeyList(const std::string& text) {
  std::vector<std::string> keys;
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_array())
    for (const auto& k : parsed)
      if (k.is_string()) keys.push_back(k.get<std::string>());
  return keys;
}

class IndexedDb final : public sd::TextStore {
 public:
  std::vector<std::string> Keys() const override {
    return KeyList(Fetch([](char* b, int n) { sd_idb_keys(b, n); }, sd_idb_keys(nullptr, 0)));
  }
  std::optional<std::string> Get(const std::string& key) const override {
    const int n = sd_idb_get(key.c_str(), nullptr, 0);
    if (n < 0) return std::nullopt;
    return Fetch([&](char* b, int size) { sd_idb_get(key.c_str(), b, size); }, n);
  }
  bool Set(const std::string& key, const std::string& value, std::string&) override {
    sd_idb_change(key.c_str(), value.c_str(), 0);
    return true;
  }
  void Remove(const std::string& key) override { sd_idb_change(key.c_str(), "", 1); }
  bool Atomic() const override { return true; }
  void Begin() override { sd_idb_begin(); }
  bool Commit(std::string& error) override {
    char why[256] = {};
    if (sd_idb_commit(why, sizeof why)) return true;
    error = why;
    return false;
  }
};

class LocalStorage final : public sd::TextStore {
 public:
  std::vector<std::string> Keys() const override {
    return KeyList(Fetch([](char* b, int n) { sd_storage_keys(b, n); }, sd_storage_keys(nullptr, 0)));
  }

  std::optional<std::string> Get(const std::string& key) const override {
    const int n = sd_storage_get(key.c_str(), nullptr, 0);
    if (n < 0) return std::nullopt;
    return Fetch([&](char* b, int size) { sd_storage_get(key.c_str(), b, size); }, n);
  }

  bool Set(const std::string& key, const std::string& value, std::string& error) override {
    char why[256] = {};
    if (sd_storage_set(key.c_str(), value.c_str(), why, sizeof why)) return true;
    error = why;
    return false;
  }

  void Remove(const std::string& key) override { sd_storage_remove(key.c_str()); }
};

}  // namespace

namespace sd {

std::unique_ptr<PrefsBackend> OpenBrowserPrefs() {
  if (sd_idb_open()) {
    Log::Info("====> preferences: the browser's IndexedDB");
    return std::make_unique<TextPrefs>(std::make_unique<IndexedDb>(), "stickdash/");
  }
  char why[256] = {};
  const int storage = sd_storage_probe(why, sizeof why);
  if (storage == 0) {
    Log::Error(
        "preferences: the browser gives this page no storage ({}); progress is kept for this visit only",
        why);
    return std::make_unique<MemoryPrefs>();
  }
  auto prefs = std::make_unique<TextPrefs>(std::make_unique<LocalStorage>(), "stickdash/");
  if (storage == 1) {
    // Full: what is saved is still played with.
    Log::Error(
        "preferences: the browser's local storage is full ({}); playing with the saved game, but new "
        "progress "
        "cannot be kept this visit",
        why);
    prefs->KeepInMemory();
  } else {
    Log::Info("====> preferences: the browser's local storage (no IndexedDB)");
  }
  return prefs;
}

}  // namespace sd
