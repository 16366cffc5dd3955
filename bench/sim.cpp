// The simulator on the development level: what a race frame costs against the physics it needs,
// the heap allocations it makes, how long the level takes to load and how the frame grows with
// the number of runners. Prints a summary table after the benchmarks. Times are the best of
// several rounds, and the race and its floor are measured in turns.
//
//   race frame      a frame of the race (smart bot, seed 0), the first 1000 after the countdown:
//                   the game's behaviours, every engine system, the simulator's bot and observers
//   physics floor   the same frames replayed into a physics-only copy of the level: the fixed
//                   steps of the physics system on the same colliders, moved as they moved in the
//                   race (runner capsules are triggers resting on the ground), and the race's ray
//                   queries where it asked them; nothing else
//   allocations     operator new (and Bullet's allocator) calls per frame over the race frames
//                   and over 1000 frames once every place is taken (hold bot)
//   level load      a simulator start: fresh world, systems, settings, the level built and woken
//   runners         a race frame on the same course with 5, 10, 20 and 40 runners
//   level races     race frames of levels 1, 10, 20 and 30 (smart bot, from the countdown's end to
//                   the first place taken), in turns with a level-shaped step of Bullet alone
//                   (physics::BulletYardstick): what a frame costs against the course it is on
//   smart bot       the bot's own share of a level-30 race frame
//   steady frames   operator new calls per frame with each bot over a window of the race and one
//                   of the podium on level 30; frames that print events are counted apart
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "apps/common/Extensions.h"
#include "apps/common/play/Session.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Yardstick.h"
#include "engine/runtime/StandardSystems.h"
#include "game/race/gamemanager.h"

// ---------------------------------------------------------------------------------------------
// Counting allocator: every operator new in the process, and Bullet's own allocations.

namespace {
std::atomic<long long> g_allocations{0};

// With SD_BENCH_ALLOC_TRACE set, the call stacks of the allocations made in the counted frames
// are kept and printed (the way to find what still allocates).
constexpr int kTraceDepth = 12;
constexpr size_t kTraceMax = 20000;
struct Trace {
  void* frames[kTraceDepth];
  int depth;
};
Trace* g_traces = nullptr;
std::atomic<size_t> g_traceCount{0};
std::atomic<bool> g_tracing{false};
thread_local bool t_inTrace = false;

void Note() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
  const size_t i = g_traceCount.fetch_add(1);
  if (i >= kTraceMax) return;
  t_inTrace = true;
  g_traces[i].depth = backtrace(g_traces[i].frames, kTraceDepth);
  t_inTrace = false;
}

void* Counted(std::size_t n) {
  Note();
  return std::malloc(n ? n : 1);
}
void* CountedAligned(std::size_t n, std::align_val_t align) {
  Note();
  const auto a = static_cast<std::size_t>(align);
  return std::aligned_alloc(a, (n + a - 1) / a * a);
}
// Out of line, so the compiler does not pair an inlined free with an inlined operator new.
[[gnu::noinline]] void Release(void* p) { std::free(p); }
void* BulletAlloc(size_t n) { return Counted(n); }
void BulletFree(void* p) { Release(p); }
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = CountedAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = CountedAligned(n, a)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

using namespace sd;

// ---------------------------------------------------------------------------------------------
// Races

constexpr long long kSpan = 1000;            // race frames measured
constexpr long long kAfterPlaces = 240;      // frames from the last place taken to the finish's quiet
constexpr long long kAdvanceLimit = 100000;  // frames; a run that never gets there is a broken level

// Where a measured span starts.
enum class From {
  RaceStart,  // the frame after the countdown's end
  Finish,     // once every place is taken and the results are up
};

// Swallows everything: the event log and game log of benchmark runs. Counts what it was given,
// which tells the frames that printed an event.
class NullBuffer final : public std::streambuf {
 public:
  long long written = 0;

 protected:
  int overflow(int c) override {
    ++written;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    written += n;
    return n;
  }
};
NullBuffer g_nullBuffer, g_eventBuffer;
std::ostream g_null(&g_nullBuffer), g_events(&g_eventBuffer);

sim::Options RaceOptions(const std::string& bot = "smart", unsigned seed = 0) {
  sim::Options o;
  o.start = 1;
  o.seed = seed;
  o.bot = bot;
  o.script = "scripts/click_play.jsonl";
  o.maxSeconds = 1e9;
  return o;
}

// The development level (every kind of stretch once, four runners; outside the build list).
const nlohmann::json& DevLevel() {
  static const nlohmann::json doc = [] {
    std::string error;
    auto d = Assets::ReadJson("scenes/levels/dev.json", error);
    if (!d) {
      fmt::print(stderr, "bench_sim: {}\n", error);
      std::exit(1);
    }
    return *d;
  }();
  return doc;
}

// A simulator run held at a frame.
// The first level load of the process, in milliseconds: the one a simulator run pays.
double g_firstLoadMs = -1;

class Race {
 public:
  // On the development level unless another scene is given, or with `level`, on that build index.
  explicit Race(sim::Options options, const nlohmann::json* scene = nullptr, bool level = false)
      : options_(std::move(options)), session_(options_, g_events, g_null) {
    const auto t0 = std::chrono::steady_clock::now();
    if (auto code = session_.Begin(level ? nullptr : scene ? scene : &DevLevel()))
      Abort(fmt::format("the level did not load (exit {})", *code));
    if (g_firstLoadMs < 0)
      g_firstLoadMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  ~Race() { session_.Finish(); }
  // Plays frames until `frame` has been played.
  void AdvanceTo(long long frame) {
    for (long long guard = 0; Time::frameCount() < frame; ++guard)
      if (guard > kAdvanceLimit || session_.Frame())
        Abort(fmt::format("the run ended at frame {} before frame {}", Time::frameCount(), frame));
  }
  // Plays frames up to where a span starts.
  void AdvanceTo(From from) {
    auto until = [&](const char* what, auto reached) {
      for (long long guard = 0; !reached(); ++guard)
        if (guard > kAdvanceLimit || session_.Frame())
          Abort(fmt::format("the run ended at frame {} before {}", Time::frameCount(), what));
    };
    until("the race started", [] { return gamemanager::Instance && gamemanager::Instance->gameStart; });
    if (from == From::Finish) {
      until("every place was taken",
            [] { return gamemanager::Instance && gamemanager::Instance->placesLeft() <= 0; });
      AdvanceTo(Time::frameCount() + kAfterPlaces);
    }
  }
  void Frame() {
    if (session_.Frame()) Abort("the run ended during the measured frames");
  }
  static void Abort(const std::string& why) {
    fmt::print(stderr, "bench_sim: {}\n", why);
    std::exit(1);
  }

 private:
  sim::Options options_;
  sim::Session session_;
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Timings are the best of several rounds: the machine's speed wanders, and what slows a round
// (other work on the machine) never speeds one up.
constexpr int kRounds = 7;

// The measured frames, apart so that an instruction count can take them alone:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrames*' --toggle-collect='*MeasuredReplay*' ...
[[gnu::noinline]] double MeasuredFrames(Race& race) {
  const auto t0 = Clock::now();
  for (long long i = 0; i < kSpan; ++i) race.Frame();
  return Seconds(t0);
}

// Seconds for kSpan frames of a race made by `make`, from where `from` says (set up untimed).
template <class Make>
double SpanSeconds(Make make, From from) {
  std::unique_ptr<Race> race = make();
  race->AdvanceTo(from);
  return MeasuredFrames(*race);
}

// Microseconds a frame over the span, best of `rounds`.
template <class Make>
double BestSpanMicros(Make make, From from, int rounds) {
  double best = INFINITY;
  for (int k = 0; k < rounds; ++k) best = std::min(best, SpanSeconds(make, from));
  return best / kSpan * 1e6;
}

void BM_AfterFinishFrame(benchmark::State& state) {
  double us = 0;
  for (auto _ : state)
    us = BestSpanMicros([] { return std::make_unique<Race>(RaceOptions("hold")); }, From::Finish, kRounds);
  state.counters["us_a_frame"] = us;
  state.SetLabel("dev level, hold bot, every place taken");
}
BENCHMARK(BM_AfterFinishFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintTraces() {
  std::map<std::vector<void*>, int> stacks;
  const size_t n = std::min(g_traceCount.load(), kTraceMax);
  for (size_t i = 0; i < n; ++i)
    ++stacks[std::vector<void*>(g_traces[i].frames + 2, g_traces[i].frames + g_traces[i].depth)];
  std::vector<std::pair<int, std::vector<void*>>> sorted;
  for (auto& [k, v] : stacks) sorted.emplace_back(v, k);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [count, frames] : sorted) {
    fmt::print(stderr, "---- {} allocations\n", count);
    backtrace_symbols_fd(frames.data(), static_cast<int>(frames.size()), 2);
  }
}

// Allocations over a span; "frames_allocating" counts the frames with at least one.
void CountAllocations(benchmark::State& state, const std::string& bot, From from) {
  long long total = 0, frames = 0, worst = 0;
  const bool trace = std::getenv("SD_BENCH_ALLOC_TRACE") != nullptr;
  if (trace && !g_traces) g_traces = static_cast<Trace*>(std::calloc(kTraceMax, sizeof(Trace)));
  for (auto _ : state) {
    state.PauseTiming();
    Race race(RaceOptions(bot));
    race.AdvanceTo(from);
    state.ResumeTiming();
    g_traceCount = 0;
    g_tracing = trace;
    for (long long i = 0; i < kSpan; ++i) {
      const long long before = g_allocations.load();
      race.Frame();
      const long long n = g_allocations.load() - before;
      total += n;
      frames += n > 0;
      worst = std::max(worst, n);
    }
    g_tracing = false;
    if (trace) PrintTraces();
  }
  const double spans = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(total) / (spans * kSpan);
  state.counters["frames_allocating"] = static_cast<double>(frames) / spans;
  state.counters["most_in_a_frame"] = static_cast<double>(worst);
}
void BM_RaceAllocations(benchmark::State& state) { CountAllocations(state, "smart", From::RaceStart); }
BENCHMARK(BM_RaceAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_AfterFinishAllocations(benchmark::State& state) { CountAllocations(state, "hold", From::Finish); }
BENCHMARK(BM_AfterFinishAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------------------------
// Levels: race frames of the campaign's levels beside a step of Bullet alone in a level-shaped
// scene, in turns so that both see the same state of the machine. One round a repetition.

constexpr int kLevels[] = {1, 10, 20, 30};
constexpr int kBusiest = 30;
constexpr long long kRaceFrameLimit = 12000;  // 200 s: a race that lasts longer is measured that far
constexpr int kRepetitions = 5;

sim::Options LevelOptions(int level, const std::string& bot = "smart") {
  sim::Options o = RaceOptions(bot);
  o.start = level;
  return o;
}

// Frames from where the race stands to the first place taken, and their seconds.
[[gnu::noinline]] std::pair<long long, double> MeasuredRace(Race& race) {
  long long frames = 0;
  const auto t0 = Clock::now();
  while (gamemanager::Instance && gamemanager::Instance->winPos == 0 && frames < kRaceFrameLimit) {
    race.Frame();
    ++frames;
  }
  return {frames, Seconds(t0)};
}

double LevelRaceMicros(int level) {
  Race race(LevelOptions(level), nullptr, true);
  race.AdvanceTo(From::RaceStart);
  const auto [frames, seconds] = MeasuredRace(race);
  if (frames == 0) Race::Abort(fmt::format("level {}: no race frames", level));
  return seconds / static_cast<double>(frames) * 1e6;
}

constexpr int kYardstickSteps = 2000;
[[gnu::noinline]] double YardstickMicros() {
  physics::BulletYardstick yardstick;
  const auto t0 = Clock::now();
  for (int i = 0; i < kYardstickSteps; ++i) yardstick.Step();
  const double s = Seconds(t0);
  benchmark::DoNotOptimize(yardstick.touching());
  return s / kYardstickSteps * 1e6;
}

void BM_LevelRaces(benchmark::State& state) {
  std::map<int, double> us;
  double bullet = 0;
  for (auto _ : state) {
    for (int level : kLevels) us[level] = LevelRaceMicros(level);
    bullet = YardstickMicros();
  }
  for (int level : kLevels) state.counters[fmt::format("level{}_us", level)] = us[level];
  state.counters["bullet_step_us"] = bullet;
  state.counters["busiest_over_level1"] = us[kBusiest] / us[1];
  state.counters["busiest_over_bullet"] = us[kBusiest] / bullet;
  state.SetLabel(
      "smart bot, countdown's end to the first place; Bullet: 6 kinematic capsules, 300 static boxes");
}
BENCHMARK(BM_LevelRaces)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

// The smart bot with a stopwatch round it: its share of a race frame.
double g_botSeconds = 0;
class TimedBot final : public sim::Bot {
 public:
  bool FingerDown() override {
    const auto t0 = Clock::now();
    const bool down = inner_->FingerDown();
    g_botSeconds += Seconds(t0);
    return down;
  }

 private:
  std::unique_ptr<sim::Bot> inner_ = sim::BotFactories().at("smart")();
};
const sim::RegisterBot g_timedBot("bench-timed-smart", [] { return std::make_unique<TimedBot>(); });

void BM_SmartBotShare(benchmark::State& state) {
  double share = 0, us = 0;
  for (auto _ : state) {
    Race race(LevelOptions(kBusiest, "bench-timed-smart"), nullptr, true);
    race.AdvanceTo(From::RaceStart);
    g_botSeconds = 0;
    const auto [frames, seconds] = MeasuredRace(race);
    share = g_botSeconds / seconds;
    us = g_botSeconds / static_cast<double>(frames) * 1e6;
  }
  state.counters["share"] = share;
  state.counters["us_a_frame"] = us;
  state.SetLabel("level 30, race frames");
}
BENCHMARK(BM_SmartBotShare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

// Allocations a frame with each bot over a window of level 30's race (from kWarmUp frames after the
// countdown's end) and of its podium (once every place is taken and the results are up). A frame that printed
// an event is counted apart: the event log itself allocates.
const char* const kBots[] = {"idle", "hold", "smart"};
constexpr long long kWarmUp = 300;
void BM_SteadyAllocations(benchmark::State& state, int botIndex, int podium) {
  const std::string bot = kBots[botIndex];
  const From from = podium == 0 ? From::RaceStart : From::Finish;
  long long steady = 0, steadyAllocations = 0, eventFrames = 0, eventAllocations = 0, worst = 0;
  const bool trace = std::getenv("SD_BENCH_ALLOC_TRACE") != nullptr;
  if (trace && !g_traces) g_traces = static_cast<Trace*>(std::calloc(kTraceMax, sizeof(Trace)));
  for (auto _ : state) {
    sim::Options options = LevelOptions(kBusiest, bot);
    options.events = true;
    Race race(options, nullptr, true);
    race.AdvanceTo(from);
    // Past the first moments of the race, when lists still grow to the room they keep.
    if (from == From::RaceStart) race.AdvanceTo(Time::frameCount() + kWarmUp);
    g_traceCount = 0;
    for (long long i = 0; i < kSpan; ++i) {
      const long long before = g_allocations.load(), printed = g_eventBuffer.written;
      const size_t traced = g_traceCount.load();
      g_tracing = trace;
      race.Frame();
      g_tracing = false;
      const long long n = g_allocations.load() - before;
      if (g_eventBuffer.written != printed) {
        g_traceCount = std::min(traced, kTraceMax);  // only the steady frames' allocations are traced
        ++eventFrames;
        eventAllocations += n;
      } else {
        ++steady;
        steadyAllocations += n;
        worst = std::max(worst, n);
      }
    }
    if (trace) PrintTraces();
  }
  state.counters["allocs_per_steady_frame"] = steady ? static_cast<double>(steadyAllocations) / steady : 0;
  state.counters["most_in_a_steady_frame"] = static_cast<double>(worst);
  state.counters["steady_frames"] = static_cast<double>(steady);
  state.counters["event_frames"] = static_cast<double>(eventFrames);
  state.counters["allocs_per_event_frame"] =
      eventFrames ? static_cast<double>(eventAllocations) / eventFrames : 0;
  state.SetLabel(fmt::format("level 30, {} bot, {}", bot, from == From::RaceStart ? "race" : "podium"));
}
#define SD_STEADY(bot, window, b, w) \
  BENCHMARK_CAPTURE(BM_SteadyAllocations, bot##_##window, b, w)->Unit(benchmark::kMillisecond)->Iterations(1)
SD_STEADY(idle, race, 0, 0);
SD_STEADY(idle, podium, 0, 1);
SD_STEADY(hold, race, 1, 0);
SD_STEADY(hold, podium, 1, 1);
SD_STEADY(smart, race, 2, 0);
SD_STEADY(smart, podium, 2, 1);
#undef SD_STEADY

// ---------------------------------------------------------------------------------------------
// The physics floor: the race's colliders and bodies, copied with nothing else, and their states
// at every fixed step of the measured frames, recorded from the race.

bool IsPhysics(const Component& c) {
  return dynamic_cast<const Collider*>(&c) || dynamic_cast<const Rigidbody*>(&c);
}

bool HasPhysics(const GameObject& g) {
  for (const auto& c : g.components())
    if (IsPhysics(*c)) return true;
  for (const Transform* t : g.transform().children())
    if (HasPhysics(t->gameObject())) return true;
  return false;
}

// Objects of the subtrees that hold physics components, depth first in child order: the same
// order for the race and for its copy.
void CollectPhysicsObjects(GameObject& g, std::vector<GameObject*>& out) {
  if (!HasPhysics(g)) return;
  out.push_back(&g);
  for (Transform* t : g.transform().children()) CollectPhysicsObjects(t->gameObject(), out);
}

std::vector<GameObject*> PhysicsObjects() {
  std::vector<GameObject*> out;
  for (GameObject* root : World::Get().Roots()) CollectPhysicsObjects(*root, out);
  return out;
}

// The scene document of `objects` (as written) without any component but colliders and bodies,
// and without the objects that hold none.
void Prune(nlohmann::json& objects) {
  nlohmann::json kept = nlohmann::json::array();
  for (auto& o : objects) {
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : o.value("components", nlohmann::json::array())) {
      const TypeInfo* t = Registry::Get().Find(c["type"].get<std::string>());
      if (t && (t->IsA(TypeOf<Collider>()) || t->IsA(TypeOf<Rigidbody>()))) comps.push_back(c);
    }
    if (o.contains("children")) Prune(o["children"]);
    const bool children = o.contains("children") && !o["children"].empty();
    if (comps.empty() && !children) continue;
    o["components"] = comps;
    kept.push_back(o);
  }
  objects = kept;
}

struct ObjectState {
  Vector3 position{0}, scale{1};
  Quaternion rotation{1, 0, 0, 0};
  bool active = true;
};
struct ColliderState {
  bool enabled = true, trigger = false;
};

struct Recording {
  nlohmann::json copy;                   // the level's physics, as a scene document
  std::vector<ObjectState> objects;      // per step, one per physics object
  std::vector<ColliderState> colliders;  // per step, one per collider
  std::vector<char> kinematic;           // per step, one per body
  std::vector<size_t> frameSteps;        // per frame, the index of its first step
  struct Ray {
    size_t frame, step;  // asked in this frame, before this step
    PhysicsWorld::RayQuery query;
  };
  std::vector<Ray> rays;  // in the order asked
  size_t objectCount = 0, colliderCount = 0, bodyCount = 0, steps = 0;
};

struct Parts {
  std::vector<Ref<GameObject>> objects;
  std::vector<Ref<Collider>> colliders;
  std::vector<Ref<Rigidbody>> bodies;
};

Parts PartsOf(const std::vector<GameObject*>& objects) {
  Parts p;
  for (GameObject* g : objects) {
    p.objects.emplace_back(g);
    for (const auto& c : g->components()) {
      if (auto* col = dynamic_cast<Collider*>(c.get())) p.colliders.emplace_back(col);
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) p.bodies.emplace_back(rb);
    }
  }
  return p;
}

// Takes the states of every physics part just before each physics step of the race.
class Recorder final : public System {
 public:
  static constexpr std::string_view kName = "physics recorder";
  Recorder(Recording& rec, Parts parts) : rec_(rec), parts_(std::move(parts)) {}
  void BeginFrame() override { rec_.frameSteps.push_back(rec_.steps); }
  void FixedStep(float) override {
    for (const Ref<GameObject>& r : parts_.objects) {
      ObjectState s;
      if (GameObject* g = r.get()) {
        s = {g->transform().localPosition(), g->transform().localScale(), g->transform().localRotation(),
             g->activeSelf()};
      } else {
        s.active = false;
      }
      rec_.objects.push_back(s);
    }
    for (const Ref<Collider>& r : parts_.colliders)
      rec_.colliders.push_back(r ? ColliderState{r->enabled(), r->isTrigger()} : ColliderState{false, false});
    for (const Ref<Rigidbody>& r : parts_.bodies) rec_.kinematic.push_back(r ? r->isKinematic() : 1);
    ++rec_.steps;
  }

 private:
  Recording& rec_;
  Parts parts_;
};

const Recording& RaceRecording() {
  static const Recording rec = [] {
    Recording r;
    Race race(RaceOptions());
    race.AdvanceTo(From::RaceStart);
    const std::vector<GameObject*> objects = PhysicsObjects();
    std::vector<GameObject*> roots;
    for (GameObject* root : World::Get().Roots())
      if (HasPhysics(*root)) roots.push_back(root);
    r.copy = SceneWriter::Write(roots);
    Prune(r.copy["objects"]);
    Parts parts = PartsOf(objects);
    r.objectCount = parts.objects.size();
    r.colliderCount = parts.colliders.size();
    r.bodyCount = parts.bodies.size();
    World::Get().Install<Recorder>({{Phase::BeginFrame, -100}, {Phase::FixedStep, -100}}, r,
                                   std::move(parts));
    World::Get().Find<PhysicsWorld>()->SetQueryObserver([&r](const PhysicsWorld::RayQuery& q) {
      r.rays.push_back({r.frameSteps.size() - 1, r.steps, q});
    });
    for (long long i = 0; i < kSpan; ++i) race.Frame();
    World::Get().Find<PhysicsWorld>()->SetQueryObserver(nullptr);
    r.frameSteps.push_back(r.steps);
    return r;
  }();
  return rec;
}

// The copy of the level's physics, played through the recorded states.
class Replay {
 public:
  explicit Replay(const Recording& rec) : rec_(rec) {
    FreshStart();
    auto loaded = SceneLoader::LoadFromJson(rec.copy, "<physics copy>");
    if (!loaded.ok) Race::Abort("the physics copy did not load:\n" + loaded.message());
    parts_ = PartsOf(PhysicsObjects());
    if (parts_.objects.size() != rec.objectCount || parts_.colliders.size() != rec.colliderCount ||
        parts_.bodies.size() != rec.bodyCount)
      Race::Abort("the physics copy does not match the race");
    physics_ = World::Get().Find<PhysicsWorld>();
  }
  ~Replay() { FreshStart(); }

  size_t frames() const { return rec_.frameSteps.size() - 1; }
  // The frame's fixed steps, and with `rays` the race's ray queries where it asked them.
  void Frame(size_t f, bool rays) {
    for (size_t s = rec_.frameSteps[f]; s < rec_.frameSteps[f + 1]; ++s) {
      if (rays) AskRays(f, s);
      Apply(s);
      physics_->FixedStep(Time::fixedDeltaTime());
    }
    if (rays) AskRays(f, rec_.frameSteps[f + 1]);
  }

 private:
  void AskRays(size_t frame, size_t step) {
    for (; ray_ < rec_.rays.size() && rec_.rays[ray_].frame == frame && rec_.rays[ray_].step <= step;
         ++ray_) {
      const PhysicsWorld::RayQuery& q = rec_.rays[ray_].query;
      RaycastHit hit;
      hits_ += physics_->Raycast(q.origin, q.direction, &hit, q.maxDistance, q.layerMask, q.triggers);
    }
  }

  // Sets what differs from the recorded step, as the game's behaviours did.
  void Apply(size_t step) {
    const ObjectState* os = &rec_.objects[step * rec_.objectCount];
    for (size_t i = 0; i < rec_.objectCount; ++i) {
      GameObject& g = *parts_.objects[i];
      Transform& t = g.transform();
      if (t.localPosition() != os[i].position) t.setLocalPosition(os[i].position);
      if (t.localRotation() != os[i].rotation) t.setLocalRotation(os[i].rotation);
      if (t.localScale() != os[i].scale) t.setLocalScale(os[i].scale);
      if (g.activeSelf() != os[i].active) g.SetActive(os[i].active);
    }
    const ColliderState* cs = &rec_.colliders[step * rec_.colliderCount];
    for (size_t i = 0; i < rec_.colliderCount; ++i) {
      Collider& c = *parts_.colliders[i];
      if (c.enabled() != cs[i].enabled) c.setEnabled(cs[i].enabled);
      if (c.isTrigger() != cs[i].trigger) c.setIsTrigger(cs[i].trigger);
    }
    const char* ks = &rec_.kinematic[step * rec_.bodyCount];
    for (size_t i = 0; i < rec_.bodyCount; ++i) {
      Rigidbody& b = *parts_.bodies[i];
      if (b.isKinematic() != (ks[i] != 0)) b.setIsKinematic(ks[i] != 0);
    }
  }

  const Recording& rec_;
  Parts parts_;
  PhysicsWorld* physics_ = nullptr;
  size_t ray_ = 0;
  int hits_ = 0;
};

// Seconds for the recorded frames replayed, with or without the ray queries.
[[gnu::noinline]] double MeasuredReplay(Replay& replay) {
  const auto t0 = Clock::now();
  for (size_t f = 0; f < replay.frames(); ++f) replay.Frame(f, true);
  return Seconds(t0);
}
[[gnu::noinline]] double MeasuredStepsAlone(Replay& replay) {
  const auto t0 = Clock::now();
  for (size_t f = 0; f < replay.frames(); ++f) replay.Frame(f, false);
  return Seconds(t0);
}

double ReplaySeconds(const Recording& rec, bool rays) {
  Replay replay(rec);
  return rays ? MeasuredReplay(replay) : MeasuredStepsAlone(replay);
}

// The race and its physics floor, in turns, so both see the same state of the machine. The floor
// is the physics the race asked for: its fixed steps and its ray queries; the steps alone are
// given too.
void BM_RaceAndFloor(benchmark::State& state) {
  const Recording& rec = RaceRecording();
  double race = INFINITY, floor = INFINITY, steps = INFINITY;
  for (auto _ : state)
    for (int k = 0; k < kRounds; ++k) {
      race =
          std::min(race, SpanSeconds([] { return std::make_unique<Race>(RaceOptions()); }, From::RaceStart));
      floor = std::min(floor, ReplaySeconds(rec, true));
      steps = std::min(steps, ReplaySeconds(rec, false));
    }
  const double frames = static_cast<double>(rec.frameSteps.size() - 1);
  state.counters["race_us"] = race / kSpan * 1e6;
  state.counters["floor_us"] = floor / frames * 1e6;
  state.counters["steps_us"] = steps / frames * 1e6;
  state.counters["ratio"] = (race / kSpan) / (floor / frames);
  state.counters["frames_a_second"] = kSpan / race;
  state.SetLabel(fmt::format(
      "smart bot, 4 runners; floor: {} colliders, {} bodies, {:.2f} steps and {:.2f} rays a frame",
      rec.colliderCount, rec.bodyCount, static_cast<double>(rec.steps) / frames,
      static_cast<double>(rec.rays.size()) / frames));
}
BENCHMARK(BM_RaceAndFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------------------------
// Level load: the simulator's start on the development level. The first of the process is kept
// apart (see Race): it is the one a simulator run pays; later ones find what the process keeps.

void BM_LevelLoad(benchmark::State& state) {
  double best = INFINITY;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto race = std::make_unique<Race>(RaceOptions());
    const double s = Seconds(t0);
    state.SetIterationTime(s);
    best = std::min(best, s);
    race.reset();
  }
  state.counters["best_ms"] = best * 1e3;
  state.counters["first_ms"] = g_firstLoadMs;
}

// ---------------------------------------------------------------------------------------------
// Runners: the development course with n runners, spread across its width.

nlohmann::json* FindObject(nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

const nlohmann::json& RunnersLevel(int n) {
  static std::map<int, nlohmann::json> levels;
  auto [it, made] = levels.try_emplace(n);
  if (!made) return it->second;
  std::string error;
  auto doc = Assets::ReadJson("scenes/levels/dev.json", error);
  if (!doc) Race::Abort(error);
  nlohmann::json* field = FindObject((*doc)["objects"], "partcipants");
  nlohmann::json* manager = FindObject((*doc)["objects"], "gamemanager");
  if (!field || !manager || !field->contains("children") || (*field)["children"].size() < 2)
    Race::Abort("the development level has no runners to copy");
  nlohmann::json& runners = (*field)["children"];
  const nlohmann::json ai = runners.back();
  while (static_cast<int>(runners.size()) > n) runners.erase(runners.size() - 1);
  while (static_cast<int>(runners.size()) < n) {
    nlohmann::json r = ai;
    r["name"] = fmt::format("AI{}", runners.size());
    runners.push_back(r);
  }
  for (int i = 0; i < n; ++i) {
    const float lane = -3.2f + 6.4f * static_cast<float>(i) / static_cast<float>(n - 1);
    runners[static_cast<size_t>(i)]["position"] = {lane, 0, 0};
    runners[static_cast<size_t>(i)]["set"][":SplineFollower.offset"] = {lane, 0};
  }
  // Enough display names for every runner.
  for (auto& c : (*manager)["components"])
    if (c.value("type", "") == "gamemanager")
      for (int i = 0; i < n; ++i) c["randomNames"].push_back(fmt::format("Runner{}", i));
  it->second = std::move(*doc);
  return it->second;
}

void BM_Runners(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const nlohmann::json& level = RunnersLevel(n);
  double us = 0;
  for (auto _ : state)
    us = BestSpanMicros([&] { return std::make_unique<Race>(RaceOptions(), &level); }, From::RaceStart, 5);
  state.counters["us_a_frame"] = us;
  state.counters["us_a_runner"] = us / n;
}

// ---------------------------------------------------------------------------------------------
// The summary

class TableReporter final : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      auto& samples =
          samples_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)];
      for (const auto& [counter, c] : r.counters) samples[counter].push_back(c.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median over the repetitions, -1 when unknown.
  double Counter(const std::string& name, const std::string& counter) const {
    const std::vector<double>* v = Samples(name, counter);
    if (!v || v->empty()) return -1;
    std::vector<double> sorted = *v;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
  }
  // "lo–hi" over the repetitions, empty with one sample.
  std::string Spread(const std::string& name, const std::string& counter,
                     const char* format = "{:.2f}") const {
    const std::vector<double>* v = Samples(name, counter);
    if (!v || v->size() < 2) return "";
    const auto [lo, hi] = std::minmax_element(v->begin(), v->end());
    return fmt::format("[{} to {} over {}]", fmt::format(fmt::runtime(format), *lo),
                       fmt::format(fmt::runtime(format), *hi), v->size());
  }

 private:
  const std::vector<double>* Samples(const std::string& name, const std::string& counter) const {
    auto it = samples_.find(name);
    if (it == samples_.end()) return nullptr;
    auto c = it->second.find(counter);
    return c == it->second.end() ? nullptr : &c->second;
  }
  std::map<std::string, std::map<std::string, std::vector<double>>> samples_;
};

void PrintTable(const TableReporter& r) {
  auto known = [](double v) { return v >= 0; };
  fmt::print(
      "\nStick Dash simulator, development level, one core. Each time is the best of several rounds;\n"
      "compare times only within one run (the machine's speed wanders): the physics floor shows\n"
      "the state the machine was in.\n");
  const double race = r.Counter("BM_RaceAndFloor", "race_us"),
               floor = r.Counter("BM_RaceAndFloor", "floor_us");
  if (known(race))
    fmt::print("  race frames a second           {:>10.0f}   ({:.2f} us a frame)\n", 1e6 / race, race);
  const double steps = r.Counter("BM_RaceAndFloor", "steps_us");
  if (known(floor))
    fmt::print("  physics floor, same race       {:>10.2f}   us a frame (its fixed steps and rays)\n", floor);
  if (known(race) && known(floor)) fmt::print("  race frame / physics floor     {:>10.2f}\n", race / floor);
  if (known(race) && known(steps))
    fmt::print("  race frame / fixed steps alone {:>10.2f}   ({:.2f} us a frame)\n", race / steps, steps);
  const double after = r.Counter("BM_AfterFinishFrame", "us_a_frame");
  if (known(after)) fmt::print("  frame after the finish         {:>10.2f}   us\n", after);
  for (const auto& [name, what] : {std::pair{std::string("BM_RaceAllocations"), "race"},
                                   std::pair{std::string("BM_AfterFinishAllocations"), "after the finish"}}) {
    const double a = r.Counter(name, "allocs_per_frame");
    if (known(a))
      fmt::print("  allocations a frame, {:<17}{:>7.3f}   ({:.0f} of {} frames allocate, at most {:.0f})\n",
                 what, a, r.Counter(name, "frames_allocating"), kSpan, r.Counter(name, "most_in_a_frame"));
  }
  const double load = r.Counter("BM_LevelLoad", "best_ms");
  if (known(load))
    fmt::print("  level load                     {:>10.2f}   ms (the first of the process {:.2f} ms)\n", load,
               g_firstLoadMs);
  bool header = false;
  double lo = 0, hi = 0;
  for (int n : {5, 10, 20, 40}) {
    const double us = r.Counter(fmt::format("BM_Runners/{}", n), "us_a_frame");
    if (!known(us)) continue;
    if (!header) fmt::print("  runners    us a frame   us a runner\n");
    header = true;
    const double per = us / n;
    lo = lo == 0 ? per : std::min(lo, per);
    hi = std::max(hi, per);
    fmt::print("  {:>7}    {:>10.2f}   {:>11.2f}\n", n, us, per);
  }
  if (header) fmt::print("  cost a runner, most / least    {:>10.2f}\n", hi / lo);

  const std::string levels = "BM_LevelRaces";
  if (known(r.Counter(levels, "bullet_step_us"))) {
    fmt::print(
        "\nThe campaign's levels, race frames with the smart bot; medians of {} rounds [lowest to "
        "highest]:\n",
        kRepetitions);
    for (int level : kLevels) {
      const std::string c = fmt::format("level{}_us", level);
      fmt::print("  level {:<2} race frame            {:>10.2f}   us {}\n", level, r.Counter(levels, c),
                 r.Spread(levels, c));
    }
    fmt::print("  Bullet alone, level-shaped step {:>9.2f}   us {}\n", r.Counter(levels, "bullet_step_us"),
               r.Spread(levels, "bullet_step_us"));
    fmt::print("  level {} / level 1              {:>10.2f}   {} (at most 1.30)\n", kBusiest,
               r.Counter(levels, "busiest_over_level1"), r.Spread(levels, "busiest_over_level1"));
    fmt::print("  level {} / Bullet step          {:>10.2f}   {} (at most 0.60)\n", kBusiest,
               r.Counter(levels, "busiest_over_bullet"), r.Spread(levels, "busiest_over_bullet"));
  }
  if (known(r.Counter("BM_SmartBotShare", "share")))
    fmt::print("  smart bot, share of a level {} frame {:>6.1f}   % {} (at most 5 %)\n", kBusiest,
               100 * r.Counter("BM_SmartBotShare", "share"), r.Spread("BM_SmartBotShare", "share", "{:.3f}"));
  bool allocHeader = false;
  for (int b = 0; b < 3; ++b)
    for (int w = 0; w < 2; ++w) {
      const std::string name =
          fmt::format("BM_SteadyAllocations/{}_{}", kBots[b], w == 0 ? "race" : "podium");
      const double a = r.Counter(name, "allocs_per_steady_frame");
      if (!known(a)) continue;
      if (!allocHeader)
        fmt::print(
            "  allocations a frame, level {}: bot, window, steady frames (most in one), frames with events\n",
            kBusiest);
      allocHeader = true;
      fmt::print("    {:<6} {:<7} {:>8.3f} ({:.0f})   {:.0f} frames of {}, {:.1f} allocations each\n",
                 kBots[b], w == 0 ? "race" : "podium", a, r.Counter(name, "most_in_a_steady_frame"),
                 r.Counter(name, "event_frames"), kSpan, r.Counter(name, "allocs_per_event_frame"));
    }
}

}  // namespace

// Registered after the helpers above so they run in the table's order.
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Runners)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  sd::Physics::SetHeapHooks(BulletAlloc, BulletFree);  // Bullet's own allocations are counted too
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter);
  benchmark::Shutdown();
  return 0;
}
