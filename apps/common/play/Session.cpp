/*
 * Plays the game without a window, from a set of options to an exit code. Begin resets the engine,
 * connects preferences, script, bot and observers, then loads a scene; Frame then advances one
 * step at a time. Both return nothing while the run goes on and an exit code once it is over, by
 * which time Finish has already run. The engine's state is global and its callbacks point into the
 * session, so Finish must detach them before the session goes away.
 */
#include "apps/common/play/Session.h"

#include <memory>
#include <set>

#include "apps/common/Boot.h"
#include "apps/common/EventLog.h"
#include "apps/common/Extensions.h"
#include "apps/common/play/Script.h"
#include "engine/ads/AdsSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Application.h"
#include "engine/device/DateText.h"
#include "engine/device/Random.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/sqlite/SqlitePrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace sd::sim {

class Session::Impl {
 public:
  // The options are kept by reference and must outlive the session. Without `events` the log has
  // no output stream, but events are still emitted to it for the script and the --until listener.
  Impl(const Options& o, std::ostream& out, std::ostream& err, Hooks hooks)
      : o_(o), hooks_(std::move(hooks)), err_(err), log_(o.events ? &out : nullptr), out_(out) {}
  // Covers a session dropped early or unwound by an exception, so no global callback is left
  // pointing at a destroyed object.
  ~Impl() { Finish(); }

  // The order matters: everything that listens is connected before the scene loads, so events
  // raised by the load can already set off script lines or count for --until.
  std::optional<int> Begin(const nlohmann::json* scene) {
    ResetAll();
    boot::InstallSystems(nullptr);  // headless: the silent output, with the same playing state
    if (hooks_.install) hooks_.install();
    Random::InitState(o_.seed);
    if (o_.today) SetTodayOverride(*o_.today);
    // Warnings and errors always reach stderr; the rest of the game log only with --log.
    logSink_ = Log::AddSink(
        [this](LogLevel level, std::string_view text) {
          errors_.Line(LogLevelName(level), Time::frameCount(), text);
        },
        o_.log ? LogLevel::Debug : LogLevel::Warning);
    if (o_.prefs)
      PlayerPrefs::SetBackend(std::make_unique<SqlitePrefs>(*o_.prefs));
    else
      PlayerPrefs::SetBackend(std::make_unique<MemoryPrefs>());
    PlayerPrefs::SetWriteObserver([this](const std::string& key, const PrefValue& v) {
      nlohmann::json value;
      // The value may hold one of several types; visiting it stores whichever one is there as
      // plain JSON.
      std::visit([&](const auto& x) { value = x; }, v);
      log_.Emit("prefs", {{"key", key}, {"value", value}});
    });

    SetClickHandler([](GameObject& target, std::string& why) {
      auto* button = target.GetComponent<Button>();
      if (!button) {
        why = "object '" + target.path() + "' has no Button";
        return false;
      }
      EventSystem* events = World::Get().Need<EventSystem>();
      if (!events || !events->Click(*button)) {
        why = "the button is inactive or not interactable";
        return false;
      }
      return true;
    });

    std::string error;
    if (!boot::ReadSettings(std::nullopt, error)) return Fail(2, error);
    // Adverts fill, load and play as the settings say, and close or finish by themselves.
    if (!boot::InstallAdverts(o_.ads, ads::Options{o_.seed, true}, error)) return Fail(2, error);
    if (o_.script) {
      auto text = Assets::ReadUserFile(*o_.script, error);
      if (!text) return Fail(2, "--script: " + error);
      // The script is placed in its member before Attach, because the listener keeps its address.
      script_ = Script::Parse(*text, *o_.script, error);
      if (!script_) return Fail(2, error);
      script_->Attach(log_);
    }
    // at() throws for an unknown bot name, which Run turns into exit code 1.
    bot_ = BotFactories().at(o_.bot)();
    bot_->Seed(o_.seed);
    for (auto& [name, make] : ObserverFactories()) observers_.push_back(make());
    if (o_.until)
      for (size_t from = 0; from <= o_.until->size();) {
        const size_t comma = std::min(o_.until->find(',', from), o_.until->size());
        untilKinds_.insert(o_.until->substr(from, comma - from));
        from = comma + 1;
      }
    log_.AddListener([this](const nlohmann::json& e) {
      // Only sets a flag; Frame ends the run at its next check, not in the middle of an event.
      if (untilKinds_.count(e.value("event", ""))) untilSeen_ = true;
    });
    SceneManager::SetLoadedObserver([this](int index) {
      nlohmann::json fields = {{"index", index}};
      for (auto& ob : observers_) ob->SceneLoaded(index, fields);
      log_.Emit("scene_loaded", fields);
    });
    SceneManager::SetFailedObserver([this](int index, const std::string& msg) {
      // Kept for Frame, which reports it once the world's step has returned.
      sceneError_ = "scene " + std::to_string(index) + " refused:\n" + msg;
    });

    // A scene handed in as JSON wins over a scene file, and that over the start index. The first
    // two are reported with index -1, as they have no build index.
    if (scene) {
      auto r = SceneLoader::LoadFromJson(*scene);
      if (!r.ok) return Fail(2, r.message());
      nlohmann::json fields = {{"index", -1}, {"file", "<memory>"}};
      for (auto& ob : observers_) ob->SceneLoaded(-1, fields);
      log_.Emit("scene_loaded", fields);
    } else if (o_.scene) {
      auto r = SceneLoader::Load(*o_.scene);
      if (!r.ok) return Fail(2, r.message());
      log_.Emit("scene_loaded", {{"index", -1}, {"file", *o_.scene}});
    } else if (!boot::LoadFirstScene(o_.start, false, error)) {
      return Fail(2, error);
    }
    return std::nullopt;
  }

  std::optional<int> Frame() {
    // Also catches an --until event raised while the scene was loading, before a single step is
    // made.
    if (untilSeen_ || frames_ >= kMaxFrames) return End(0);
    ++frames_;
    const double t = Time::unscaledTime();
    if (t >= o_.maxSeconds - 1e-9) return End(0);
    // Runs before the step, so a finger change made by the script counts in this same frame.
    if (script_ && !script_->RunDue(t, log_, scriptError_)) return ScriptError(scriptError_);
    // A script action may itself have raised the awaited event; the run then ends without another
    // step.
    if (untilSeen_) return End(0);
    // Once the script has set the finger, its state holds for the rest of the run and the bot is
    // no longer asked.
    const bool down = script_ && script_->pointer() ? *script_->pointer() : bot_->FingerDown();
    Input::SetPointerDown(down);
    World::Get().Step(o_.dt);
    if (!sceneError_.empty()) return Fail(2, sceneError_);
    // Observers run before the quit check, so what changed in the last frame is still logged.
    for (auto& ob : observers_) ob->AfterFrame(log_);
    if (Application::QuitRequested() || World::Get().quitRequested()) {
      log_.Emit("quit");
      return End(0);
    }
    return std::nullopt;
  }

  void Finish() {
    if (finished_) return;
    // Set before the work starts, so later calls, including the destructor's, do nothing.
    finished_ = true;
    errors_.Flush();
    // The preferences are written out before ResetAll, while the run's backend is still in place.
    if (o_.dumpPrefs) out_ << DumpText(DumpPrefs(PlayerPrefs::Backend())) << '\n';
    PlayerPrefs::SetWriteObserver(nullptr);
    SceneManager::SetLoadedObserver(nullptr);
    SceneManager::SetFailedObserver(nullptr);
    ResetAll();
    // Removed after the reset, so lines logged during it still reach the sink; 0 means no sink was
    // added.
    if (logSink_) Log::RemoveSink(logSink_);
    logSink_ = 0;
  }

 private:
  // A run that ended well (by time, --until or a quit): the program's last word, then the end.
  int End(int code) {
    // The hook runs before Finish, so it can still look at the finished world, and its result
    // replaces the exit code.
    if (code == 0 && hooks_.atEnd) code = hooks_.atEnd();
    Finish();
    return code;
  }

  int ScriptError(const std::string& error) {
    // Unlike Fail, this also puts the message in the event log, next to the events that led to it.
    log_.Emit("error", {{"message", error}});
    err_ << hooks_.program << ": " << error << '\n';
    Finish();
    return 2;
  }

  int Fail(int code, const std::string& message) {
    err_ << hooks_.program << ": " << message << '\n';
    Finish();
    return code;
  }

  const Options& o_;
  const Hooks hooks_;
  std::ostream& err_;
  BoundedLines errors_{err_};
  EventLog log_;
  std::ostream& out_;
  std::optional<Script> script_;
  std::unique_ptr<Bot> bot_;
  std::vector<std::unique_ptr<Observer>> observers_;
  std::set<std::string> untilKinds_;
  std::string scriptError_;
  long long frames_ = 0;
  bool untilSeen_ = false;
  bool finished_ = false;
  std::string sceneError_;
  int logSink_ = 0;
};

Session::Session(const Options& options, std::ostream& out, std::ostream& err, Hooks hooks)
    : impl_(std::make_unique<Impl>(options, out, err, std::move(hooks))) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
Session::~Session() = default;
std::optional<int> Session::Begin(const nlohmann::json* scene) { return impl_->Begin(scene); }
std::optional<int> Session::Frame() { return impl_->Frame(); }
void Session::Finish() { impl_->Finish(); }

int Run(const Options& options, std::ostream& out, std::ostream& err, const Hooks& hooks) {
  try {
    Session session(options, out, err, hooks);
    if (auto code = session.Begin()) return *code;
    for (;;)
      if (auto code = session.Frame()) return *code;
  } catch (const std::exception& e) {
    // By now unwinding has destroyed the session, so its cleanup is done before this message is
    // written.
    err << hooks.program << ": " << e.what() << '\n';
    return 1;
  }
}

}  // namespace sd::sim
