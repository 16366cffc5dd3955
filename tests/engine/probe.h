/*
 * Defines a component whose lifecycle callbacks append "label.Callback" lines to one shared list,
 * so a test can read back the order in which they ran.
 */
#pragma once
// A behaviour that records every lifecycle call, for the engine tests.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace sdtest {

// An inline function's static is one object for the whole program. Nothing here empties it, so
// lines pile up until a test clears them.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class CoreProbe : public sd::Behaviour {
  SD_COMPONENT(CoreProbe)

 public:
  std::string label = "p";
  int count = 0;
  sd::Ref<sd::GameObject> other;
  sd::Ref<CoreProbe> buddy;

  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  void Log(const std::string& what) { Journal().push_back(label + "." + what); }
};

}  // namespace sdtest
