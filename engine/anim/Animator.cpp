/*
 * Plays a controller's states on one object, keeping its place in the current state and, during a
 * cross-fade, in the next one. Advance drives it: it steps the playbacks and collects the events
 * they crossed, ends a finished fade, dispatches the events, then looks for a transition.
 * Parameters set between frames only take effect in that last step, while Play switches state at
 * once. Event handlers can destroy the animator or swap its controller, so Advance checks for both
 * before it goes on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(Animator, sd::Behaviour)

void Animator::Register(TypeBuilder<Animator>& t) {
  // Goes through the setter because the parameter values and the timed flags must be rebuilt for
  // each controller.
  t.property("controller", &Animator::controller, &Animator::setController)
      .field("speed", &Animator::speed)
      .op("Play", &Animator::Play);
}

namespace {
// The getters return references, so the empty name has to outlive the call.
const std::string& NoName() {
  static const std::string empty;
  return empty;
}
// A clip step longer than this many cycles only fires the events of the last ones.
constexpr long long kMaxCyclesPerStep = 64;
}  // namespace

// Setting the controller already in use restarts it too, since nothing compares the two.
void Animator::setController(const std::shared_ptr<AnimatorController>& controller) {
  controller_ = controller;
  params_.clear();
  warned_.clear();
  current_ = next_ = Playback{};
  blendElapsed_ = blendDuration_ = 0;
  timed_.clear();
  quiet_ = Quiet{};
  // Cached indices refer to the old controller's parameter list.
  nameSlots_.fill(NameSlot{});
  ++paramsRevision_;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) params_.push_back(p.defaultValue ? 1 : 0);
  timed_.assign(controller_->states.size(), 0);
  // An exit-time transition from Any can leave every state, so it marks them all as timed.
  for (const AnimatorTransition& t : controller_->transitions) {
    if (!t.exitTime) continue;
    if (t.from == AnimatorController::kAnyState)
      std::fill(timed_.begin(), timed_.end(), 1);
    else if (t.from >= 0 && t.from < static_cast<int>(timed_.size()))
      timed_[static_cast<size_t>(t.from)] = 1;
  }
  current_ = FromStart(controller_->defaultState);
}

void Animator::WarnOnce(const std::string& what, std::string_view name) const {
  if (!warned_.insert(what + '\n' + std::string(name)).second) return;
  Log::Warning("Animator on '{}': {} \"{}\"{}", gameObject().path(), what, name,
               controller_ ? fmt::format(" (controller \"{}\")", controller_->name) : std::string());
}

int Animator::ParameterIndex(std::string_view name) const {
  if (!controller_) return -1;
  // The slot comes from the address of the characters, not from the text. Names that share a slot
  // overwrite each other, which only costs a new search.
  NameSlot& slot = nameSlots_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % nameSlots_.size()];
  const auto& params = controller_->parameters;
  // The address alone proves nothing, since a reused buffer can hold another name by now, so the
  // text is compared as well.
  if (slot.text == name.data() && slot.index >= 0 && static_cast<size_t>(slot.index) < params.size() &&
      params[static_cast<size_t>(slot.index)].name == name)
    return slot.index;
  const int i = controller_->FindParameter(name);
  slot = {name.data(), i};
  return i;
}

void Animator::SetBool(std::string_view name, bool value) {
  const int i = ParameterIndex(name);
  if (i < 0) {
    WarnOnce("SetBool: no parameter", name);
    return;
  }
  const char v = value ? 1 : 0;
  // Writing the same value again leaves the revision alone, so the early return in
  // EvaluateTransitions keeps working for callers that set parameters every frame.
  if (params_[i] != v) ++paramsRevision_;
  params_[i] = v;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = ParameterIndex(name);
  if (i < 0) {
    WarnOnce("GetBool: no parameter", name);
    return false;
  }
  return params_[i] != 0;
}

void Animator::Play(const std::string& stateName) {
  const int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0) {
    WarnOnce("Play: no state", stateName);
    return;
  }
  current_ = FromStart(s);
  next_ = Playback{};
}

const std::string& Animator::currentState() const {
  return current_.state >= 0 ? controller_->states[current_.state].name : NoName();
}
const std::string& Animator::nextState() const {
  return next_.state >= 0 ? controller_->states[next_.state].name : NoName();
}
float Animator::blendWeight() const {
  if (next_.state < 0 || blendDuration_ <= 0) return 0;
  return static_cast<float>(std::clamp(blendElapsed_ / blendDuration_, 0.0, 1.0));
}
// A looping clip of length 0.6 at time 1.5 gives 2.5: two cycles played and half of the third.
float Animator::Normalized(const Playback& p) const {
  if (p.state < 0) return 0;
  return static_cast<float>(p.time / controller_->states[p.state].length);
}
float Animator::normalizedTime() const { return Normalized(current_); }
float Animator::nextNormalizedTime() const { return Normalized(next_); }

void Animator::OnEnable() {
  if (auto* s = World::Get().Need<AnimationSystem>()) s->Add(*this);
}
void Animator::OnDisable() {
  if (auto* s = World::Get().Find<AnimationSystem>()) s->Remove(*this);
}

// ---------------------------------------------------------------------------------------------
// Playback

Animator::Playback Animator::FromStart(int state) const {
  Playback p;
  p.state = state;
  return p;
}

void Animator::Step(Playback& p, double dt, std::vector<std::string>& fired) const {
  const AnimatorState& s = controller_->states[p.state];
  const double len = s.length;
  const double t0 = p.time;
  double t1 = t0 + dt * s.speed;
  // Time is held exactly at the length, which AtEnd relies on. An event at the very end fires
  // once, because later steps start there and find nothing beyond it.
  if (!s.loop) t1 = std::min(t1, len);
  const bool fresh = p.fresh;
  // An event at `at` fires when t0 < at <= t1, or t0 <= at when the state has just started.
  auto due = [&](double at) { return (at > t0 || (fresh && at >= t0)) && at <= t1; };
  if (s.loop) {
    // With length 0.6, a step from 0.5 to 1.3 visits cycles 0 to 2. An event at 0.05 is tested at
    // 0.05, 0.65 and 1.25, and fires for the last two.
    const double cycle1 = std::floor(t1 / len), cycle0 = std::floor(t0 / len);
    const long long last = static_cast<long long>(cycle1);
    const long long first = std::max(static_cast<long long>(cycle0), last - kMaxCyclesPerStep);
    for (long long c = first; c <= last; ++c)
      for (const AnimationEvent& e : s.events)
        if (due(static_cast<double>(c) * len + e.time)) fired.push_back(e.op);
    p.wrapped = t1 > t0 && cycle1 > cycle0;
  } else {
    for (const AnimationEvent& e : s.events)
      if (due(e.time)) fired.push_back(e.op);
    p.wrapped = false;
  }
  p.time = t1;
  p.fresh = false;
}

// A stopped clip stays at its end on every later frame, but a looping one counts as ended only in
// the step that completed a cycle.
bool Animator::AtEnd(const Playback& p) const {
  const AnimatorState& s = controller_->states[p.state];
  return s.loop ? p.wrapped : p.time >= s.length;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions)
    if ((params_[c.param] != 0) != c.value) return false;
  return true;
}

void Animator::Begin(const AnimatorTransition& t) {
  if (t.blend <= 0) {
    current_ = FromStart(t.to);
    next_ = Playback{};
    return;
  }
  // A transition during a cross-fade completes the fade at once and fades from its target.
  if (next_.state >= 0) current_ = next_;
  next_ = FromStart(t.to);
  blendElapsed_ = 0;
  blendDuration_ = t.blend;
}

void Animator::EvaluateTransitions() {
  const Playback& active = next_.state >= 0 ? next_ : current_;
  const int state = active.state;
  const bool fading = next_.state >= 0;
  // A timed state can become ready to leave merely because time passed, so an earlier fruitless
  // look proves nothing for it.
  const bool timed =
      state >= 0 && static_cast<size_t>(state) < timed_.size() && timed_[static_cast<size_t>(state)];
  if (!timed && quiet_.valid && quiet_.state == state && quiet_.fading == fading &&
      quiet_.revision == paramsRevision_)
    return;  // nothing it depends on has changed since it found nothing to take
  const Quiet found{true, state, fading, paramsRevision_};
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from != AnimatorController::kAnyState) continue;
    if (!ConditionsHold(t) || (t.exitTime && !AtEnd(active))) continue;
    if (t.to != state)
      Begin(t);
    else
      quiet_ = found;
    return;
  }
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from != state) continue;
    if (!ConditionsHold(t) || (t.exitTime && !AtEnd(active))) continue;
    Begin(t);
    return;
  }
  quiet_ = found;
}

// Returns false when a handler destroyed this animator; the caller must then touch no member.
bool Animator::Dispatch(const std::vector<std::string>& ops) {
  Ref<Animator> self(this);
  for (const std::string& op : ops) {
    int calls = 0;
    for (GameObject* g = &gameObject(); g;) {
      Ref<GameObject> alive(g);
      calls += g->SendMessage(op);
      // A handler may have destroyed this object, and its parent can no longer be asked for.
      if (!alive) break;
      g = g->parentObject();
    }
    if (!self) return false;
    if (calls == 0) WarnOnce("animation event found no receiver on the object or its parents:", op);
  }
  return true;
}

void Animator::Advance(float dt) {
  if (!controller_ || current_.state < 0) return;
  const double step = static_cast<double>(dt) * std::max(speed, 0.0f);
  std::vector<std::string> fired;
  Step(current_, step, fired);
  if (next_.state >= 0) {
    Step(next_, step, fired);
    // The fade follows the animator's speed, not that of either state. With a blend of 0.1 and
    // steps of 0.04 it ends on the third step, and the new state keeps the time it has already
    // played.
    blendElapsed_ += step;
    if (blendElapsed_ >= blendDuration_) {
      current_ = next_;
      next_ = Playback{};
    }
  }
  if (!fired.empty()) {
    // Keeps the states alive even if an event handler swaps the controller. Without events no
    // handler runs, and the controller and the state stay as they are.
    const std::shared_ptr<AnimatorController> keep = controller_;
    if (!Dispatch(fired)) return;
    // A swapped-in controller waits until the next frame for its first transition.
    if (controller_ != keep || current_.state < 0) return;
  }
  EvaluateTransitions();
}

}  // namespace sd
