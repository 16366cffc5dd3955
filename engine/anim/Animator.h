#pragma once
// Plays an AnimatorController on one object: holds the parameter values, the state being played
// and any cross-fade, and fires the clips' events.
//
// Each frame, after Update and the due routines (AnimationSystem), an enabled animator:
//   1. advances the playing state (and the state being faded in) by deltaTime × speed × the
//      state's own speed; a looping clip wraps, any other stops at its end;
//   2. fires the events whose time the playback crossed, in time order: an event at 0 fires when
//      its state starts, a looping clip's events fire again in every cycle;
//   3. takes at most one transition. Transitions from "Any" are tried first, in file order; the
//      first whose conditions hold decides, and if it leads to the state already playing (or being
//      faded in) that state is kept and nothing else is tried, so "Any" transitions act as a
//      priority list of states. Then the transitions of the playing state, in file order. An
//      exit-time transition is only possible once the clip is at its end (a looping clip: in the
//      frame a cycle ends).
// A disabled animator (or one on an inactive object) holds its pose: no time, no transitions, no
// events. Enabling it again resumes where it stopped.
//
// Event delivery: an event's operation is sent (GameObject::SendMessage) to the components of the
// animator's own object, then to those of its parent, and so on up to the root. The runner's
// behaviour sits on the root of the runner, two levels above its animated model.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace sd {

class Animator : public Behaviour {
  SD_COMPONENT(Animator)
 public:
  float speed = 1;  // playback speed of the whole animator (negative counts as 0)

  std::shared_ptr<AnimatorController> controller() const { return controller_; }
  // Sets the controller: parameters back to their defaults, the default state from its start.
  void setController(const std::shared_ptr<AnimatorController>& controller);

  // Unknown names log a warning (once per name) and are otherwise ignored; GetBool reads false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // Plays the named state at once from its start, ending any cross-fade.
  void Play(const std::string& stateName);

  // Playback, for the renderer and for tests. Names are empty without a controller.
  const std::string& currentState() const;
  const std::string& nextState() const;  // the state being faded in; empty when not fading
  float blendWeight() const;             // weight of nextState, 0 to 1
  // Clip time over clip length: cycles played plus the fraction of this one for a looping clip,
  // 0 to 1 otherwise.
  float normalizedTime() const;
  float nextNormalizedTime() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }

  // Moves playback on by `dt` seconds of game time (the animation system calls this).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playback {
    int state = -1;
    double time = 0;       // seconds into the clip, not wrapped for looping clips
    bool fresh = true;     // just started: events at time 0 are still due
    bool wrapped = false;  // a cycle ended during the last step
  };
  // A state played from its beginning.
  Playback FromStart(int state) const;
  void Step(Playback& p, double dt, std::vector<std::string>& fired) const;
  bool AtEnd(const Playback& p) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void EvaluateTransitions();
  void Begin(const AnimatorTransition& t);
  bool Dispatch(const std::vector<std::string>& ops);
  void WarnOnce(const std::string& what, std::string_view name) const;
  float Normalized(const Playback& p) const;
  // The parameter called `name`, or -1: callers pass the same few names (mostly literals) every
  // frame, so the index last found for the same characters is tried first.
  int ParameterIndex(std::string_view name) const;

  std::shared_ptr<AnimatorController> controller_;
  std::vector<char> params_;
  unsigned paramsRevision_ = 0;  // rises with every parameter change
  // States with a transition (of their own or from "Any") that waits for the clip's end: those
  // are looked at every frame; for the rest a look that found nothing stands until a parameter
  // or the state changes.
  std::vector<char> timed_;
  struct Quiet {
    bool valid = false;
    int state = -1;
    bool fading = false;
    unsigned revision = 0;
  } quiet_;
  Playback current_, next_;
  double blendElapsed_ = 0, blendDuration_ = 0;
  mutable std::set<std::string> warned_;
  struct NameSlot {
    const char* text = nullptr;
    int index = -1;
  };
  mutable std::array<NameSlot, 16> nameSlots_{};
};

}  // namespace sd
