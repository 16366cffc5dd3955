#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Reset.h"
#include "engine/prefs/MemoryPrefs.h"

namespace sd {

namespace {

struct State {
  std::unique_ptr<PrefsBackend> backend = std::make_unique<MemoryPrefs>();
  PlayerPrefs::WriteObserver onWrite;
  PlayerPrefs::DeleteObserver onDelete;
  std::uint64_t revision = 0;
};

State& state() {
  static State s;
  return s;
}

template <class T>
T Read(const std::string& key, const T& defaultValue) {
  auto v = state().backend->Get(key);
  if (!v) return defaultValue;
  if (const T* typed = std::get_if<T>(&*v)) return *typed;
  return defaultValue;
}

void Write(const std::string& key, const PrefValue& value) {
  state().backend->Set(key, value);
  ++state().revision;
  // A copy, so an observer may replace itself.
  if (auto observer = state().onWrite) observer(key, value);
}

void NotifyDelete(const std::optional<std::string>& key) {
  ++state().revision;
  if (auto observer = state().onDelete) observer(key);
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

bool PlayerPrefs::HasKey(const std::string& key) { return state().backend->Has(key); }

void PlayerPrefs::DeleteKey(const std::string& key) {
  state().backend->Delete(key);
  NotifyDelete(key);
}

void PlayerPrefs::DeleteAll() {
  state().backend->DeleteAll();
  NotifyDelete(std::nullopt);
}

void PlayerPrefs::SetBackend(std::unique_ptr<PrefsBackend> backend) {
  state().backend = backend ? std::move(backend) : std::make_unique<MemoryPrefs>();
  ++state().revision;
}

PrefsBackend& PlayerPrefs::Backend() { return *state().backend; }

void PlayerPrefs::SetWriteObserver(WriteObserver observer) { state().onWrite = std::move(observer); }
void PlayerPrefs::SetDeleteObserver(DeleteObserver observer) { state().onDelete = std::move(observer); }

// A fresh in-memory store with no observers.
SD_ON_RESET(PlayerPrefs, ResetOrder::Services, [] { state() = State{}; })

}  // namespace sd
