// A race frame of the busiest level, drawn offscreen at 1280×720 by Mesa's llvmpipe on two
// threads: frames per second, the CPU time of the simulation step and of the draw submission,
// and the draw calls of one frame.
//
// The busiest level is the build scene with the most drawn objects. The race is started from its
// home menu and played by the simulator's smart bot for a few seconds before measuring, so the
// runners, their dust and the hazards are all in view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "apps/common/Boot.h"
#include "apps/common/Extensions.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Random.h"
#include "engine/prefs/MemoryPrefs.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/egl/Headless.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/runtime/GroundProbe.h"
#include "game/race/gamemanager.h"

namespace {

using namespace sd;
constexpr int kWidth = 1280, kHeight = 720;
constexpr double kDt = 1.0 / 60.0;

// A fresh world started as the game starts, without its first scene, and, when asked, with the
// renderer.
gl::GlBackend* Fresh(bool draw, int samples = gl::GlRenderer::kAutoSamples) {
  ResetAll();
  gl::GlBackend* gl = nullptr;
  BootOptions boot;
  boot.own = [&](std::string& error) {
    Random::InitState(1);
    PlayerPrefs::SetBackend(std::make_unique<MemoryPrefs>());
    Screen::SetSize(kWidth, kHeight);
    if (draw) gl = gl::InstallRenderer(samples, PhysicsGroundProbe(), error);
    return !draw || gl;
  };
  boot.advertRun = ads::Options{1, true};
  boot.firstScene = std::nullopt;
  if (const Booted booted = Boot(std::move(boot)); !booted)
    std::cerr << "bench_render: " << booted.error << '\n';
  return gl;
}

int DrawnObjects() {
  int n = 0;
  for (GameObject* go : World::Get().Objects())
    if (go->activeInHierarchy() && go->GetComponent<Renderer>()) ++n;
  return n;
}

// The level (build index) with the most renderers.
int BusiestLevel() {
  std::string error;
  int best = 1, most = -1;
  for (int i = 1; i < SceneManager::sceneCountInBuildSettings(); ++i) {
    Fresh(false);
    if (!SceneManager::LoadNow(i, error)) continue;
    const int n = DrawnObjects();
    if (n > most) most = n, best = i;
  }
  return best;
}

// range(0): samples per pixel, 0 for what the game takes on this device.
void RaceFrame(benchmark::State& state) {
  if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "2", 1);
  std::string error;
  auto context = gl::HeadlessContext::Create(kWidth, kHeight, error);
  if (!context) {
    state.SkipWithError(("no offscreen context: " + error).c_str());
    return;
  }
  Fresh(false);
  const int level = BusiestLevel();
  gl::GlBackend* gl = Fresh(true, static_cast<int>(state.range(0)));
  if (!gl) {
    state.SkipWithError("the renderer cannot draw here");
    return;
  }
  gl->SetTarget(context->framebuffer(), kWidth, kHeight);
  RenderSystem* render = World::Get().Find<RenderSystem>();
  if (!SceneManager::LoadNow(level, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto bot = sim::BotFactories().at("smart")();
  auto step = [&] {
    Input::SetPointerDown(bot->FingerDown());
    World::Get().Step(kDt);
  };
  for (int i = 0; i < 30; ++i) step();
  if (gamemanager* gm = gamemanager::Instance.get()) gm->StartGameMethod();
  for (int i = 0; i < 60 * 9; ++i) step();  // the countdown, the hand-over and a few seconds of racing

  using Clock = std::chrono::steady_clock;
  double sim = 0, build = 0, submit = 0, submitCpu = 0, total = 0;
  int calls = 0, triangles = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    step();
    const auto t1 = Clock::now();
    World::Get().Render();
    context->Finish();
    const auto t2 = Clock::now();
    sim += std::chrono::duration<double, std::milli>(t1 - t0).count();
    total += std::chrono::duration<double, std::milli>(t2 - t0).count();
    build += render->buildMilliseconds();
    submit += gl->submitMilliseconds();
    submitCpu += gl->submitCpuMilliseconds();
    calls = gl->stats().drawCalls;
    triangles = gl->stats().triangles;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fps"] = 1000 * n / total;
  state.counters["sim_ms"] = sim / n;
  state.counters["draw_lists_ms"] = build / n;
  // Handing the frame to GL: wall time, and this thread's CPU time (llvmpipe does its vertex work
  // here, its pixels on its own threads).
  state.counters["draw_submit_ms"] = submit / n;
  state.counters["draw_submit_cpu_ms"] = submitCpu / n;
  state.counters["cpu_ms"] = (sim + build + submitCpu) / n;  // the game thread, all told
  state.counters["draw_calls"] = calls;
  state.counters["triangles"] = triangles;
  state.counters["level"] = level;
  state.SetLabel(gl->Describe());
  ResetAll();
}

}  // namespace

BENCHMARK(RaceFrame)
    ->ArgName("samples")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->UseRealTime();
BENCHMARK_MAIN();
