#include "engine/prefs/PlayerPrefs.h"

#include <fmt/format.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resource.h"
#include "engine/prefs/MemoryPrefs.h"

namespace sd {

bool PrefsBackend::Apply(const std::vector<PrefChange>& changes) {
  for (const PrefChange& c : changes) {
    switch (c.kind) {
      case PrefChange::Kind::Set: Set(c.key, c.value); break;
      case PrefChange::Kind::Delete: Delete(c.key); break;
      case PrefChange::Kind::DeleteAll: DeleteAll(); break;
    }
  }
  return true;
}

namespace {

// A resource of the world: a new world starts with an empty in-memory store and no observers.
struct State {
  std::unique_ptr<PrefsBackend> backend = std::make_unique<MemoryPrefs>();
  PlayerPrefs::WriteObserver onWrite;
  PlayerPrefs::DeleteObserver onDelete;
  std::uint64_t revision = 0;
  int open = 0;                  // transactions alive
  std::vector<PrefChange> held;  // their writes, in order
};

State& state() { return WorldResource<State>::Get(); }

// The value under key as the store will hold it once the held writes are applied; `held` says
// whether it is one of them.
std::optional<PrefValue> Lookup(const std::string& key, bool* held = nullptr) {
  const auto& changes = state().held;
  if (held) *held = true;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    if (it->kind == PrefChange::Kind::DeleteAll) return std::nullopt;
    if (it->key != key) continue;
    if (it->kind == PrefChange::Kind::Delete) return std::nullopt;
    return it->value;
  }
  if (held) *held = false;
  return state().backend->Get(key);
}

const char* TypeWord(PrefType t) {
  switch (t) {
    case PrefType::Int: return "a whole number";
    case PrefType::Float: return "a number";
    case PrefType::String: return "a text";
  }
  return "a value";
}

// A stored value the game cannot use as it is: kept aside where the store lists what it cannot
// read, with one warning, so the default is played with and no later write destroys it.
template <class T>
T Damaged(const std::string& key, const PrefValue& stored, const std::string& what, const T& defaultValue) {
  Log::Warning("prefs: the stored value of '{}' is {} ({}); it is kept aside and reads as {}", key, what,
               PrefValueText(stored).substr(0, 80), PrefValueText(PrefValue(defaultValue)));
  state().backend->SetAside(key);
  return defaultValue;
}

template <class T>
T Read(const std::string& key, const T& defaultValue) {
  bool held = false;
  auto v = Lookup(key, &held);
  if (!v) return defaultValue;
  const T* typed = std::get_if<T>(&*v);
  if (held) return typed ? *typed : defaultValue;  // the game's own write, not yet stored
  const PrefType wanted = TypeOf(PrefValue(T{}));
  if (!typed)
    return Damaged(key, *v,
                   fmt::format("{}, where the game reads {}", TypeWord(TypeOf(*v)), TypeWord(wanted)),
                   defaultValue);
  if constexpr (std::is_same_v<T, float>)
    if (!std::isfinite(*typed)) return Damaged(key, *v, "not a finite number", defaultValue);
  return *typed;
}

void Commit(const std::vector<PrefChange>& changes) {
  if (changes.empty() || !state().backend->Apply(changes)) return;
  ++state().revision;
  for (const PrefChange& c : changes) {
    // Copies, so an observer may replace itself.
    if (c.kind == PrefChange::Kind::Set) {
      if (auto observer = state().onWrite) observer(c.key, c.value);
    } else if (auto observer = state().onDelete) {
      observer(c.kind == PrefChange::Kind::Delete ? std::optional<std::string>(c.key) : std::nullopt);
    }
  }
}

void Change(PrefChange change) {
  if (state().open > 0) {
    state().held.push_back(std::move(change));
    return;
  }
  std::vector<PrefChange> one;
  one.push_back(std::move(change));
  Commit(one);
}

void Write(const std::string& key, PrefValue value) {
  Change({PrefChange::Kind::Set, key, std::move(value)});
}

}  // namespace

std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
  return Read<std::int32_t>(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, std::int32_t value) { Write(key, value); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Read<float>(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) { Write(key, value); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Read<std::string>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Write(key, value); }

std::uint64_t PlayerPrefs::revision() { return state().revision; }

bool PlayerPrefs::HasKey(const std::string& key) {
  if (state().held.empty()) return state().backend->Has(key);
  return Lookup(key).has_value();
}

void PlayerPrefs::DeleteKey(const std::string& key) { Change({PrefChange::Kind::Delete, key, {}}); }

void PlayerPrefs::DeleteAll() { Change({PrefChange::Kind::DeleteAll, {}, {}}); }

void PlayerPrefs::SetBackend(std::unique_ptr<PrefsBackend> backend) {
  state().backend = backend ? std::move(backend) : std::make_unique<MemoryPrefs>();
  ++state().revision;
  state().held.clear();  // meant for the store that is gone
}

// The reference holds only until the next SetBackend or reset.
PrefsBackend& PlayerPrefs::Backend() { return *state().backend; }

void PlayerPrefs::SetWriteObserver(WriteObserver observer) { state().onWrite = std::move(observer); }
void PlayerPrefs::SetDeleteObserver(DeleteObserver observer) { state().onDelete = std::move(observer); }

PrefsTransaction::PrefsTransaction() { ++state().open; }

PrefsTransaction::~PrefsTransaction() {
  if (state().open == 0 || --state().open > 0) return;  // a new world in between dropped what it held
  Commit(std::exchange(state().held, {}));
}

}  // namespace sd
