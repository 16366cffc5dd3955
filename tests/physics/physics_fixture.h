/*
 * Builds small scenes in code, advances them by hand and records what physics reports. PhysicsTest
 * resets the engine around each test and gives helpers that create objects with colliders and
 * bodies; Probe attaches an EntryProbe, whose log is compared after Steps. A probe hears only
 * steps run after it was attached.
 */
#pragma once
// Small scenes for the physics tests: a fresh world per test and a behaviour that records the
// entry callbacks it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/StandardSystems.h"

namespace sd::testing {

// Records every entry it is told about, as "trigger:<other object>" or "collision:<other object>".
class EntryProbe final : public Behaviour {
  SD_COMPONENT(EntryProbe)

 public:
  void OnTriggerEnter(Collider& other) override {
    log.push_back("trigger:" + other.gameObject().name);
    // Logged before the hook runs, so the entry is on record even when the hook destroys objects.
    if (onEntry) onEntry(other.gameObject());
  }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("collision:" + c.gameObject->name);
    // A copy is kept for reading after the step; the objects it points to must still be alive
    // then.
    collisions.push_back(c);
    if (onEntry) onEntry(*c.gameObject);
  }

  std::vector<std::string> log;
  std::vector<Collision> collisions;
  std::function<void(GameObject& other)> onEntry;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  static GameObject* Object(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = World::Get().CreateObject(name, parent);
    // Sets the world position, also under a parent whose own position is not zero.
    go->transform().setPosition(pos);
    return go;
  }
  static BoxCollider* Box(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1),
                          bool trigger = false) {
    auto* box = Object(name, pos)->AddComponent<BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(trigger);
    return box;
  }
  static Rigidbody* Body(GameObject* go, bool kinematic, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->setIsKinematic(kinematic);
    rb->setUseGravity(gravity);
    return rb;
  }
  static EntryProbe* Probe(GameObject* go) { return go->AddComponent<EntryProbe>(); }
  static void Steps(int n) {
    // Fixed steps of 0.02 s: 50 make one second.
    for (int i = 0; i < n; ++i) World::Get().Step(0.02);
  }
};

}  // namespace sd::testing
