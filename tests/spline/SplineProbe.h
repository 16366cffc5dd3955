#pragma once
// A behaviour for spline tests: records every course event it receives, with the percent of the
// follower on its object at that moment.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/spline/SplineFollower.h"

struct SplineProbeCall {
  std::string op;
  double percent;
};

class SplineProbe : public sd::Behaviour {
  SD_COMPONENT(SplineProbe)

 public:
  std::vector<SplineProbeCall> calls;
  double jumpTo = 0;  // where "JumpBack" sends the follower

  int count(const std::string& op) const {
    int n = 0;
    for (const SplineProbeCall& c : calls) n += c.op == op;
    return n;
  }
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const SplineProbeCall& c : calls) out.push_back(c.op);
    return out;
  }

  void Record(const std::string& op) {
    auto* f = GetComponent<sd::SplineFollower>();
    calls.push_back({op, f ? f->clampedPercent() : -1});
  }
  void Enter() { Record("Enter"); }
  void Exit() { Record("Exit"); }
  void OnPathEnd() { Record("OnPathEnd"); }
  // Sends the follower back, as a respawn does from a course event.
  void JumpBack() {
    Record("JumpBack");
    if (auto* f = GetComponent<sd::SplineFollower>()) f->SetPercent(jumpTo);
  }
};
