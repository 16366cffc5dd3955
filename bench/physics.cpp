// One fixed step of a level-sized scene, and one look-ahead ray cast in it.
//
// The scene: 6 kinematic capsule runners moved by their transforms every step, over 300 static
// and kinematic colliders (240 solid boxes, 60 trigger volumes, a few of them on moving hazards).
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/StandardSystems.h"

namespace {

using namespace sd;

// Moves its object along the course every fixed step, as a spline follower carries a runner.
class BenchRunner final : public Behaviour {
  SD_COMPONENT(BenchRunner)

 public:
  float lane = 0;
  float distance = 0;
  void FixedUpdate() override {
    distance += 10 * Time::fixedDeltaTime();
    if (distance > 290) distance = 0;
    transform().setPosition({lane + 0.3f * std::sin(distance), 1, distance});
  }
};

// A hazard sliding side to side with a trigger volume on it.
class BenchHazard final : public Behaviour {
  SD_COMPONENT(BenchHazard)

 public:
  float phase = 0;
  void FixedUpdate() override {
    phase += Time::fixedDeltaTime();
    Vector3 p = transform().position();
    p.x = 3 * std::sin(phase);
    transform().setPosition(p);
  }
};

std::vector<GameObject*> BuildLevel() {
  sd::FreshStart();
  std::vector<GameObject*> runners;
  for (int i = 0; i < 240; ++i) {  // track segments and side walls
    GameObject* go = World::Get().CreateObject("track");
    const int row = i / 3, col = i % 3;
    go->transform().setPosition({(col - 1) * 6.0f, col == 1 ? -0.5f : 1.0f, row * 3.75f});
    go->AddComponent<BoxCollider>()->setSize(col == 1 ? Vector3(6, 1, 3.75f) : Vector3(0.5f, 2, 3.75f));
  }
  for (int i = 0; i < 60; ++i) {  // hazard and respawn volumes, one in five on a moving hazard
    GameObject* go = World::Get().CreateObject(std::to_string(i % 5 + 1));
    go->tag = "enemy";
    go->transform().setPosition({0, 1, 5.0f + i * 4.8f});
    auto* box = go->AddComponent<BoxCollider>();
    box->setSize({2, 2, 0.5f});
    box->setIsTrigger(true);
    if (i % 5 == 0) go->AddComponent<BenchHazard>()->phase = static_cast<float>(i);
  }
  for (int i = 0; i < 6; ++i) {
    GameObject* go = World::Get().CreateObject("runner");
    go->tag = i == 0 ? "Player" : "AI";
    go->AddComponent<Rigidbody>()->setIsKinematic(true);
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->setRadius(0.3f);
    cap->setHeight(1.8f);
    auto* r = go->AddComponent<BenchRunner>();
    r->lane = -2.5f + i;
    r->distance = 8.0f * i;
    runners.push_back(go);
  }
  for (int i = 0; i < 5; ++i) World::Get().Step(0.02);  // runners start moving after their Start
  return runners;
}

void BM_FixedStep(benchmark::State& state) {
  BuildLevel();
  for (auto _ : state) World::Get().Step(0.02);  // exactly one fixed step per frame
  state.SetLabel("6 runners, 300 colliders");
  sd::FreshStart();
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

// The physics system's share of the step alone: the runners are moved here instead of by behaviours.
void BM_PhysicsOnly(benchmark::State& state) {
  std::vector<GameObject*> runners = BuildLevel();
  for (GameObject* r : runners) r->GetComponent<BenchRunner>()->setEnabled(false);
  PhysicsWorld& physics = *World::Get().Find<PhysicsWorld>();
  float z = 0;
  for (auto _ : state) {
    z = z > 280 ? 0 : z + 0.2f;
    for (size_t i = 0; i < runners.size(); ++i)
      runners[i]->transform().setPosition(
          {-2.5f + static_cast<float>(i), 1, z + 8.0f * static_cast<float>(i)});
    physics.FixedStep(0.02f);
  }
  sd::FreshStart();
}
BENCHMARK(BM_PhysicsOnly)->Unit(benchmark::kMicrosecond);

void BM_LookAheadRay(benchmark::State& state) {
  std::vector<GameObject*> runners = BuildLevel();
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    Transform& t = runners[i++ % runners.size()]->transform();
    RaycastHit hit;
    hits += Physics::Raycast(t.position() + Vector3(0, 0, 0.5f), t.forward(), hit, 3.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] =
      benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
  sd::FreshStart();
}
BENCHMARK(BM_LookAheadRay)->Unit(benchmark::kMicrosecond);

}  // namespace

SD_REGISTER_COMPONENT_BASE(BenchRunner, sd::Behaviour)
void BenchRunner::Register(sd::TypeBuilder<BenchRunner>&) {}
SD_REGISTER_COMPONENT_BASE(BenchHazard, sd::Behaviour)
void BenchHazard::Register(sd::TypeBuilder<BenchHazard>&) {}

BENCHMARK_MAIN();
