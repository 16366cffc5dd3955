/*
 * Reads the simulator's flags and plays the game without a screen, one fixed time step after
 * another. Main passes the parsed Options to Run, which calls Session::Begin once and then
 * Session::Frame until one of them returns an exit code. Begin resets the engine, installs
 * systems, script, bot and observers, and loads the first scene; Frame chooses the finger's state,
 * steps the world and looks for a reason to stop. The world, the preferences, the log sinks and
 * the scene callbacks are shared by the whole process, so one session has to finish before another
 * begins. Finish undoes the registrations that point back into the session.
 */
#include "apps/sim/Simulator.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>

#include "apps/sim/EventLog.h"
#include "apps/sim/Extensions.h"
#include "apps/sim/Script.h"
#include "apps/sim/Validate.h"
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
#include "engine/runtime/GameSettings.h"
#include "engine/runtime/StandardSystems.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/menus/StartScene.h"

namespace sd::sim {

// The defaults named in this text repeat the initialisers in Options and do not follow them by
// themselves. The texts of --bot and --ads likewise describe behaviour that lives elsewhere.
const char* const kUsage =
    "usage: stickdash-sim [flags]\n"
    "Plays the game headlessly: the real scenes, behaviours and preference store, a fixed frame\n"
    "time, a finger driven by a script or a bot.\n"
    "\n"
    "  --prefs PATH       SQLite preference store (created if missing); default a fresh in-memory store\n"
    "  --start N          build index to start at (default 0, the start scene, as a fresh launch); a\n"
    "                     level starts with the start scene's persistent root and loads after one frame\n"
    "  --scene FILE       start with this scene file (below the assets folder) instead of a build index\n"
    "  --seed N           random seed (default 0)\n"
    "  --dt SECONDS       frame time (default 1/60)\n"
    "  --max-seconds S    stop after S seconds of unscaled time (default 600)\n"
    "  --script FILE      JSON-lines script: {\"at\": S, \"pointer\": \"down\"|\"up\"},\n"
    "                     {\"on\": KIND, \"after\": S, \"click\": NAME}, {\"at\": S, \"call\": TARGET, "
    "\"arg\": V},\n"
    "                     {\"at\": S, \"prefs\": {KEY: VALUE}}; \"where\": {FIELD: VALUE} and \"every\": "
    "true\n"
    "                     refine \"on\" lines. NAME is an object name or path, or Component.field;\n"
    "                     TARGET is Component.Operation or Object/Path:Component.Operation\n"
    "  --bot NAME         finger policy where no script line applies (default idle): idle never\n"
    "                     touches the screen, hold never lets go, smart lets go exactly when a\n"
    "                     hazard would hit, human plays as a person: it sees only what the race\n"
    "                     camera shows, reacts after about 0.25 s (drawn per decision from the\n"
    "                     seed), misjudges each hazard's timing by a seeded error and sometimes\n"
    "                     hesitates before running on; knocked down, it lets go and looks\n"
    "                     again from the respawn point\n"
    "  --ads PARTS        advert behaviour for this run, any of fill=F (0 to 1), latency=S and\n"
    "                     duration=S (seconds), and the interstitial cap: after=N (levels finished\n"
    "                     before the first) and every=S (seconds between two), e.g. --ads\n"
    "                     fill=1,latency=0.2,duration=1,after=0,every=0; adverts close or finish by\n"
    "                     themselves after their duration\n"
    "  --today YYYY-MM-DD the calendar day the game sees (default the clock's)\n"
    "  --until KINDS      stop after the first event of any of these kinds (comma-separated)\n"
    "  --events           print the event log (JSON lines) on stdout\n"
    "  --log              print the game log on stderr\n"
    "  --dump-prefs       at exit, print every stored key with its type and value as one JSON object\n"
    "  --validate [SCENE...]  check scene data instead of playing: the scenes given (build indices or\n"
    "                     files below the assets folder), else every scene of the build list; one line\n"
    "                     per fault, \"scene: object path: what is wrong\"; exit status 1 when any\n"
    "  --assets DIR       the game's content folder (default: ../share/stickdash beside the program;\n"
    "                     STICKDASH_ASSETS=DIR in the environment does the same)\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 when the run ends by time or --until; 2 on a bad flag, script line or scene, or\n"
    "when the game asks for a scene that is not in the build list; 1 otherwise.\n";

namespace {
// strtod stops at the first character it cannot use, so testing for the terminator refuses "0.5s"
// and "1/60". The isfinite test drops "inf", "nan" and overflow such as "1e999"; a NaN would
// otherwise slip through the callers' range tests, as its comparisons are false. The output is
// written even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(out);
}
// from_chars takes no leading space or plus sign and reports overflow through ec, and the pointer
// test refuses trailing text such as "12x". A minus sign parses, so callers test the range
// themselves.
bool ParseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// Walks argv once and stops at the first bad flag. A repeated flag overwrites the earlier value,
// except that --validate adds to its scenes.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Advances the loop's own index, so the value is not read again as a flag. The next word is
    // taken whatever it looks like, so a value may begin with dashes.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--events") {
      o.events = true;
    } else if (flag == "--log") {
      o.log = true;
    } else if (flag == "--dump-prefs") {
      o.dumpPrefs = true;
    } else if (flag == "--validate") {
      o.validate = true;
      // Looks at the next word before stepping onto it, so a following flag is left for the outer
      // loop: "--validate 1 2 --log" collects 1 and 2.
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
        o.validateScenes.push_back(argv[++i]);
    } else if (flag == "--prefs") {
      if (!value(v)) return std::nullopt;
      // The comma operator stores the message first and then yields nullopt as the returned value.
      if (v.empty()) return error = "--prefs needs a file path", std::nullopt;
      o.prefs = v;
    } else if (flag == "--assets") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) return error = "--assets needs a folder", std::nullopt;
      o.assets = v;
    } else if (flag == "--start") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      // The limit is tested before the cast to int. Whether the build list really has this index
      // shows only when Begin loads it.
      if (!ParseInt(v, n) || n < 0 || n > 1000)
        return error = "--start needs a build index, not '" + v + "'", std::nullopt;
      o.start = static_cast<int>(n);
    } else if (flag == "--scene") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) return error = "--scene needs a scene file below the assets folder", std::nullopt;
      o.scene = v;
    } else if (flag == "--seed") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      // Parsed as long long so that 4294967296 is seen as too large instead of wrapping to 0 in
      // the cast.
      if (!ParseInt(v, n) || n < 0 || n > 0xffffffffLL)
        return error = "--seed needs a whole number 0 to 4294967295, not '" + v + "'", std::nullopt;
      o.seed = static_cast<unsigned>(n);
    } else if (flag == "--dt") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.dt) || o.dt <= 0 || o.dt > 1)
        return error = "--dt needs seconds between 0 and 1, not '" + v + "'", std::nullopt;
    } else if (flag == "--max-seconds") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.maxSeconds) || o.maxSeconds < 0)
        return error = "--max-seconds needs seconds >= 0, not '" + v + "'", std::nullopt;
    } else if (flag == "--script") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) return error = "--script needs a file path", std::nullopt;
      o.script = v;
    } else if (flag == "--bot") {
      if (!value(v)) return std::nullopt;
      // Begin looks the bot up with at(), which throws on an unknown name, so the name is checked
      // here, where the message can list the choices.
      if (!BotFactories().count(v)) {
        std::string names;
        for (auto& [n, f] : BotFactories()) names += (names.empty() ? "" : ", ") + n;
        return error = "--bot: no bot named '" + v + "' (there are: " + names + ")", std::nullopt;
      }
      o.bot = v;
    } else if (flag == "--ads") {
      if (!value(v)) return std::nullopt;
      // Parse leaves its reason in error, and the flag's name is put in front of it. The parts are
      // laid over the advert settings in Begin.
      auto parsed = ads::Overrides::Parse(v, error);
      if (!parsed) return error = "--ads: " + error, std::nullopt;
      o.ads = *parsed;
    } else if (flag == "--today") {
      if (!value(v)) return std::nullopt;
      int y = 0, m = 0, d = 0;
      char tail = 0;
      // Exactly three conversions mean that the text ended after the day, as a trailing character
      // would fill tail and make four.
      if (std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 1900 || m < 1 || m > 12 ||
          d < 1 || d > 31)
        return error = "--today needs a date as YYYY-MM-DD, not '" + v + "'", std::nullopt;
      // std::tm holds years since 1900 and months from 0: 2024-03-09 is stored as 124, 2, 9.
      std::tm day{};
      day.tm_year = y - 1900;
      day.tm_mon = m - 1;
      day.tm_mday = d;
      o.today = day;
    } else if (flag == "--until") {
      if (!value(v)) return std::nullopt;
      o.until = v;
    } else {
      error = "unknown flag '" + flag + "' (see --help)";
      return std::nullopt;
    }
  }
  // A frame time so small that the run would never end (or the clock would stop moving).
  if (o.maxSeconds / o.dt > static_cast<double>(kMaxFrames) || o.dt < 1e-6) {
    // With the default 600 seconds, a --dt of 0.00001 would make 60 million frames against the
    // limit of 20 million. One second at 0.0000001 makes only 10 million, and it is the floor on
    // --dt that refuses it.
    error = fmt::format(
        "--dt {} with --max-seconds {} makes more than {} frames; use a longer --dt or fewer seconds", o.dt,
        o.maxSeconds, kMaxFrames);
    return std::nullopt;
  }
  return o;
}

// Holds what one run needs. It keeps references to the options and both streams, so these must
// outlive it, and several callbacks capture its address, so Finish has to run before it is gone.
class Session::Impl {
 public:
  Impl(const Options& o, std::ostream& out, std::ostream& err, Hooks hooks)
      : o_(o), hooks_(std::move(hooks)), err_(err), log_(o.events ? &out : nullptr), out_(out) {}
  // Covers the ways out that skip End and Fail, such as an exception: unwinding then flushes the
  // log and dumps the preferences before Run prints the exception's message.
  ~Impl() { Finish(); }

  // Returns nothing when the session is ready for Frame, or an exit code after it has already
  // finished. A scene given in memory takes precedence over --scene, and --scene over --start.
  // Callbacks are installed before the first scene loads, so they also see what loading causes.
  std::optional<int> Begin(const nlohmann::json* scene) {
    ResetAll();
    InstallStandardSystems();  // headless: the silent output, with the same playing state
    if (hooks_.install) hooks_.install();
    // Seeded before a scene is loaded, so that random draws made while loading repeat with the
    // seed too.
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
    // Visiting the variant hands JSON the alternative it holds, so a stored number is logged as a
    // number and a text as a text.
    PlayerPrefs::SetWriteObserver([this](const std::string& key, const PrefValue& v) {
      nlohmann::json value;
      std::visit([&](const auto& x) { value = x; }, v);
      log_.Emit("prefs", {{"key", key}, {"value", value}});
    });

    // Clicks go through the EventSystem instead of calling the button's operations directly, so an
    // inactive button is refused. The lambda captures nothing, so it can outlive the session,
    // unlike the observers that Finish clears.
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
    if (!LoadGameSettings("settings.json", error)) return Fail(2, error);
    // Adverts fill, load and play as the settings say, and close or finish by themselves.
    auto adSettings = ads::Settings::Load("ads.json", error);
    if (!adSettings) return Fail(2, error);
    // The file's values come first and the parts given with --ads go over them, so the order
    // matters.
    o_.ads.ApplyTo(*adSettings);
    World::Get().Install<ads::AdsSystem>({{Phase::BeginFrame, 20}}, *adSettings, ads::Options{o_.seed, true});
    if (o_.script) {
      auto text = Assets::ReadUserFile(*o_.script, error);
      if (!text) return Fail(2, "--script: " + error);
      script_ = Script::Parse(*text, *o_.script, error);
      if (!script_) return Fail(2, error);
      // Attached before the first scene loads, so the script can react to events emitted during
      // loading.
      script_->Attach(log_);
    }
    // The name was checked by ParseOptions. Options filled in another way with an unknown name
    // make at() throw, which Run reports with status 1.
    bot_ = BotFactories().at(o_.bot)();
    bot_->Seed(o_.seed);
    // Made before the loaded callback below is set, because that callback walks this list.
    for (auto& [name, make] : ObserverFactories()) observers_.push_back(make());
    if (o_.until)
      for (size_t from = 0; from <= o_.until->size();) {
        // The end of the text serves as the last comma. For "win_screen,quit" the comma is at 10,
        // the next piece starts at 11 and runs to the size, 15, and from becomes 16, which ends
        // the loop.
        const size_t comma = std::min(o_.until->find(',', from), o_.until->size());
        untilKinds_.insert(o_.until->substr(from, comma - from));
        from = comma + 1;
      }
    // Only sets a flag, since an event can be emitted in the middle of a step; Frame acts on it. A
    // matching event during Begin ends the run at the first Frame.
    log_.AddListener([this](const nlohmann::json& e) {
      if (untilKinds_.count(e.value("event", ""))) untilSeen_ = true;
    });
    SceneManager::SetLoadedObserver([this](int index) {
      nlohmann::json fields = {{"index", index}};
      // The observers get the fields by reference and can add their own before the event is
      // emitted.
      for (auto& ob : observers_) ob->SceneLoaded(index, fields);
      log_.Emit("scene_loaded", fields);
    });
    SceneManager::SetFailedObserver([this](int index, const std::string& msg) {
      // Stored instead of acted on here; Frame turns it into status 2 once the world's step has
      // returned.
      sceneError_ = "scene " + std::to_string(index) + " refused:\n" + msg;
    });

    if (scene) {
      auto r = SceneLoader::LoadFromJson(*scene);
      if (!r.ok) return Fail(2, r.message());
      // No build index belongs to a scene from memory, so -1 stands in for it.
      nlohmann::json fields = {{"index", -1}, {"file", "<memory>"}};
      for (auto& ob : observers_) ob->SceneLoaded(-1, fields);
      log_.Emit("scene_loaded", fields);
    } else if (o_.scene) {
      auto r = SceneLoader::Load(*o_.scene);
      if (!r.ok) return Fail(2, r.message());
      log_.Emit("scene_loaded", {{"index", -1}, {"file", *o_.scene}});
    } else if (o_.start != 0) {
      // A level on its own gets the start scene's persistent root first.
      if (!StartScene::EnterLevelOnItsOwn(o_.start, error)) return Fail(2, error);
    } else if (!SceneManager::LoadNow(o_.start, error)) {
      return Fail(2, error);
    }
    return std::nullopt;
  }

  // Runs one step and returns nothing to go on, or the exit code after finishing. The reasons to
  // stop that are known beforehand come first, so a run that is over does not step the world
  // again.
  std::optional<int> Frame() {
    // Catches an --until event from Begin or from the previous step. The frame limit holds even if
    // unscaled time does not reach the end.
    if (untilSeen_ || frames_ >= kMaxFrames) return End(0);
    ++frames_;
    const double t = Time::unscaledTime();
    // The slack absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less
    // than 1 in doubles and would otherwise cost an extra frame.
    if (t >= o_.maxSeconds - 1e-9) return End(0);
    // Runs before the finger is read, so a pointer line that is due now counts in this same frame.
    if (script_ && !script_->RunDue(t, log_, scriptError_)) return ScriptError(scriptError_);
    // A script line that has just run may itself have emitted the awaited event; the world is then
    // not stepped.
    if (untilSeen_) return End(0);
    // While the script has a pointer state it wins, and the bot is not asked in that frame.
    const bool down = script_ && script_->pointer() ? *script_->pointer() : bot_->FingerDown();
    Input::SetPointerDown(down);
    World::Get().Step(o_.dt);
    // Tested before the observers run, so they do not report on a frame whose scene load was
    // refused.
    if (!sceneError_.empty()) return Fail(2, sceneError_);
    for (auto& ob : observers_) ob->AfterFrame(log_);
    if (Application::QuitRequested() || World::Get().quitRequested()) {
      log_.Emit("quit");
      return End(0);
    }
    return std::nullopt;
  }

  // Can be called repeatedly; the first call does the work. The preferences are dumped before the
  // reset, and the callbacks into this object are cleared before it too. The log sink goes last,
  // so messages logged during the reset still pass through it.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    errors_.Flush();
    if (o_.dumpPrefs) out_ << DumpText(DumpPrefs(PlayerPrefs::Backend())) << '\n';
    PlayerPrefs::SetWriteObserver(nullptr);
    SceneManager::SetLoadedObserver(nullptr);
    SceneManager::SetFailedObserver(nullptr);
    ResetAll();
    // Zero means that Begin did not register a sink.
    if (logSink_) Log::RemoveSink(logSink_);
    logSink_ = 0;
  }

 private:
  // A run that ended well (by time, --until or a quit): the program's last word, then the end.
  int End(int code) {
    // The hook runs before Finish, while the world and the preferences still stand, and can turn a
    // good end into another exit code.
    if (code == 0 && hooks_.atEnd) code = hooks_.atEnd();
    Finish();
    return code;
  }

  // Unlike Fail, this also puts the message into the event log, so a reader of --events sees why
  // the run broke off.
  int ScriptError(const std::string& error) {
    log_.Emit("error", {{"message", error}});
    err_ << hooks_.program << ": " << error << '\n';
    Finish();
    return 2;
  }

  // Writes the message before Finish flushes the collected log lines, and returns the code so that
  // callers can leave in one statement.
  int Fail(int code, const std::string& message) {
    err_ << hooks_.program << ": " << message << '\n';
    Finish();
    return code;
  }

  // A reference, not a copy: the caller's Options must stay alive as long as the session.
  const Options& o_;
  const Hooks hooks_;
  std::ostream& err_;
  // Built from err_, so it has to be declared after it; members are initialised in declaration
  // order.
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
  // Empty as long as no scene has been refused.
  std::string sceneError_;
  int logSink_ = 0;
};

Session::Session(const Options& options, std::ostream& out, std::ostream& err, Hooks hooks)
    : impl_(std::make_unique<Impl>(options, out, err, std::move(hooks))) {}
// Defined here, where Impl is a complete type, because destroying the unique_ptr needs it.
Session::~Session() = default;
std::optional<int> Session::Begin(const nlohmann::json* scene) { return impl_->Begin(scene); }
std::optional<int> Session::Frame() { return impl_->Frame(); }
void Session::Finish() { impl_->Finish(); }

// The loop needs no bound of its own, since Frame gives up after kMaxFrames. An exception from any
// step becomes status 1, after the session has been destroyed and so finished.
int Run(const Options& options, std::ostream& out, std::ostream& err, const Hooks& hooks) {
  try {
    Session session(options, out, err, hooks);
    if (auto code = session.Begin()) return *code;
    for (;;)
      if (auto code = session.Frame()) return *code;
  } catch (const std::exception& e) {
    err << hooks.program << ": " << e.what() << '\n';
    return 1;
  }
}

// Parsing comes first, then help, then the content folder, so a bad flag is reported even next to
// --help, and help needs no assets.
int Main(int argc, char** argv) {
  std::string error;
  auto options = ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "stickdash-sim: " << error << '\n';
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  if (!Assets::Locate(options->assets.value_or(""), error)) {
    std::cerr << "stickdash-sim: " << error << '\n';
    return 2;
  }
  // Checks the scenes instead of playing; Validate's result becomes the exit status as it is.
  if (options->validate) return Validate(options->validateScenes, std::cout, std::cerr);
  return Run(*options, std::cout, std::cerr);
}

}  // namespace sd::sim
