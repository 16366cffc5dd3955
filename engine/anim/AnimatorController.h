#pragma once
// An animation state machine as data: boolean parameters, states standing for clips, and the
// transitions between them. Written as JSON in assets/anim/<name>.json:
//
//   {
//     "parameters": {"walk": false, "hop": false},
//     "defaultState": "Rest",
//     "states": [
//       {"name": "Rest", "length": 1.0, "loop": true},
//       {"name": "Walk", "length": 0.6, "loop": true},
//       {"name": "Hop", "length": 0.9, "speed": 1.0,
//        "events": [{"time": 0.05, "op": "HopStarted"}, {"time": 0.9, "op": "HopEnded"}]}
//     ],
//     "transitions": [
//       {"from": "Rest", "to": "Walk", "conditions": [{"param": "walk", "value": true}], "blend": 0.1},
//       {"from": "Hop", "to": "Rest", "exitTime": true},
//       {"from": "Any", "to": "Hop", "conditions": [{"param": "hop", "value": true}]}
//     ]
//   }
//
// "loop" defaults to false, "speed" to 1, "exitTime" to false (the transition is taken as soon as
// its conditions hold), "blend" (cross-fade seconds) to 0. Unknown keys, unknown states and
// unknown parameters are load errors naming the file and the state or transition.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace sd {

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string op;  // operation called on the animated object and its parents
};

struct AnimatorState {
  std::string name;
  float length = 1;  // clip length in seconds, > 0
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorCondition {
  int param = -1;  // index into parameters
  bool value = true;
};

struct AnimatorTransition {
  int from = -1;  // state index; kAnyState for transitions from every state
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool exitTime = false;  // only once the clip has reached its end (each cycle's end when looping)
  float blend = 0;        // cross-fade seconds
};

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

class AnimatorController : public Asset {
 public:
  static constexpr int kAnyState = -2;

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // In file order; transitions from "Any" are tried before those of the current state.
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;

  // Builds a controller from its JSON; `file` names it in error messages. Empty with `error` set
  // when the data is invalid.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& data, const std::string& file,
                                                      std::string& error);
  // Reads assets/anim/<name>.json (or `name` itself when it ends in ".json").
  static std::shared_ptr<AnimatorController> LoadFile(const std::string& name, std::string& error);
};

}  // namespace sd
