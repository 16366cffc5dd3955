/*
 * Gives hazard tests a world that is reset around each test, plus helpers that load a scene from
 * text, look up objects and components by path and step time.
 */
#pragma once
// A fresh world per test, scenes written inline, and frames of a fixed length.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Reset.h"
#include "engine/core/Scene.h"
#include "engine/runtime/StandardSystems.h"

namespace sdtest {

class HazardTest : public ::testing::Test {
 protected:
  void SetUp() override { sd::FreshStart(); }
  void TearDown() override { sd::ResetAll(); }

  static void Load(const char* scene) {
    auto r = sd::SceneLoader::LoadFromJson(nlohmann::json::parse(scene), "hazards.json");
    ASSERT_TRUE(r.ok) << r.message();
  }
  // Finds inactive objects too. The path has to exist, because the reference is formed even after
  // a failed check.
  static sd::GameObject& Obj(const std::string& path) {
    sd::GameObject* go = sd::World::Get().Find(path, true);
    EXPECT_NE(go, nullptr) << path;
    return *go;
  }
  template <class T>
  static T& Get(const std::string& path) {
    T* c = Obj(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  static sd::Vector3 Pos(const std::string& path) { return Obj(path).transform().position(); }
  // Steps are a tenth of a second by default, so ten frames make one second.
  static void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) sd::World::Get().Step(dt);
  }
};

}  // namespace sdtest
