// The runner's clips: a pose for every state of the runners' animation controller, the shop
// model's bow, the spectators' dance, the podium's wins and the six dances the shop sells. Each is
// registered under its state's name; a state without a clip stands idle.
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/anim/StickPose.h"

namespace sd {

namespace {

using namespace stick;

constexpr float kTau = 2 * std::numbers::pi_v<float>;

float Frac(float x) { return x - std::floor(x); }
float S(float phase, float cycles = 1, float offset = 0) {
  return std::sin(kTau * (phase * cycles + offset));
}
float C(float phase, float cycles = 1, float offset = 0) {
  return std::cos(kTau * (phase * cycles + offset));
}
float Smooth(float e0, float e1, float x) {
  const float t = math::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
float Pos(float v) { return v > 0 ? v : 0; }

// Both arms or both legs mirrored.
void Arms(StickAngles& p, float swing, float raise, float bend) { p.armL = p.armR = {swing, raise, bend}; }
void Legs(StickAngles& p, float swing, float raise, float bend) { p.legL = p.legR = {swing, raise, bend}; }

StickAngles Idle(float t) {
  StickAngles p;
  p.root.y = -0.01f + 0.008f * S(t);
  p.spine = 3 + 1.5f * S(t);
  p.head = 2 * S(t, 1, 0.2f);
  Arms(p, 4, 7 + 2 * S(t), 12);
  Legs(p, 0, 4, 4);
  return p;
}

// Two strides a cycle. Leg angles are taken from the leaning body, so the stance foot lands under
// the hips; the pelvis is lowest at mid-stance and highest in the flight between steps.
StickAngles Run(float t) {
  StickAngles p;
  const float s = S(t), c = C(t);
  p.lean = 14;
  p.root.y = -0.07f + 0.07f * std::fabs(s);
  p.twist = -9 * s;
  p.head = -8;
  p.legL = {p.lean + 36 * s, 3, 16 + 82 * Pos(c)};
  p.legR = {p.lean - 36 * s, 3, 16 + 82 * Pos(-c)};
  p.armL = {-55 * s, 10, 88};
  p.armR = {55 * s, 10, 88};
  return p;
}

StickAngles Crouch(float t) {
  StickAngles p;
  p.root.y = -0.44f + 0.015f * S(t, 2);
  p.root.z = -0.08f;
  p.lean = 32;
  p.spine = 14;
  p.head = -34;
  Legs(p, 88, 10, 122);
  p.armL = {62 + 4 * S(t), 16, 58};
  p.armR = {62 - 4 * S(t), 16, 58};
  return p;
}

StickAngles Crawl(float t) {
  StickAngles p;
  const float s = S(t);
  p.root.y = -0.44f + 0.02f * std::fabs(C(t));
  p.lean = 78;
  p.spine = 4;
  p.head = -60;
  p.legL = {80 + 14 * s, 6, 96};
  p.legR = {80 - 14 * s, 6, 96};
  p.armL = {74 - 16 * s, 8, 12};
  p.armR = {74 + 16 * s, 8, 12};
  return p;
}

StickAngles Ladder(float t) {
  StickAngles p;
  const float s = S(t);
  p.root.z = 0.05f;
  p.root.y = 0.04f * S(t, 2);
  p.lean = -4;
  p.head = -12;
  p.armL = {150 + 24 * s, 12, 38 - 18 * s};
  p.armR = {150 - 24 * s, 12, 38 + 18 * s};
  p.legL = {38 - 30 * s, 6, 70 - 40 * s};
  p.legR = {38 + 30 * s, 6, 70 + 40 * s};
  return p;
}

// Pulls itself over the top of the ladder and stands up.
StickAngles LadderUp(float t) {
  StickAngles lean;
  lean.lean = 38;
  lean.root.y = -0.18f;
  lean.head = -30;
  lean.armL = {105, 14, 60};
  lean.armR = {92, 14, 70};
  lean.legL = {82, 6, 110};
  lean.legR = {10, 6, 30};
  if (t < 0.45f) return Blend(Ladder(0), lean, Smooth(0, 0.45f, t));
  return Blend(lean, Idle(0), Smooth(0.45f, 1, t));
}

StickAngles Jump(float t) {
  StickAngles crouch;
  crouch.root.y = -0.22f;
  crouch.lean = 24;
  crouch.head = -20;
  Arms(crouch, -45, 12, 30);
  Legs(crouch, 55, 6, 90);
  StickAngles air;
  air.lean = 8;
  air.head = -10;
  air.armL = {150, 28, 20};
  air.armR = {140, 28, 20};
  air.legL = {70, 8, 95};
  air.legR = {20, 8, 70};
  StickAngles land = crouch;
  land.root.y = -0.16f;
  Arms(land, 60, 30, 30);
  StickAngles p;
  if (t < 0.14f)
    p = Blend(Idle(0), crouch, Smooth(0, 0.12f, t));
  else if (t < 0.78f)
    p = Blend(crouch, air, Smooth(0.14f, 0.34f, t));
  else
    p = Blend(air, land, Smooth(0.78f, 0.9f, t));
  if (t >= 0.9f) p = Blend(land, Idle(0), Smooth(0.9f, 1, t));
  // The leap itself: a parabola between take-off and landing.
  const float u = math::Clamp01((t - 0.12f) / 0.7f);
  p.root.y += 4 * 1.15f * u * (1 - u);
  return p;
}

// Knocked over backwards onto the back.
StickAngles Die(float t) {
  StickAngles down;
  down.lean = -88;
  down.root.y = -kPelvisY + 0.11f;
  down.root.z = -0.55f;
  down.head = 14;
  down.armL = {150, 50, 20};
  down.armR = {140, 55, 25};
  down.legL = {22, 14, 30};
  down.legR = {8, 10, 8};
  StickAngles hit;
  hit.lean = -22;
  hit.root.y = -0.1f;
  hit.root.z = -0.15f;
  hit.head = -25;
  hit.armL = {110, 45, 30};
  hit.armR = {120, 40, 30};
  hit.legL = {30, 8, 30};
  hit.legR = {5, 8, 20};
  StickAngles p;
  if (t < 0.12f) {
    p = Blend(Idle(0), hit, Smooth(0, 0.12f, t));
  } else {
    // The body tips back before it drops, so the feet slide out instead of into the ground.
    const float u = Smooth(0.12f, 0.42f, t);
    p = Blend(hit, down, u);
    p.root.y = hit.root.y + (down.root.y - hit.root.y) * u * u;
  }
  // A small bounce as the back meets the ground, then still.
  const float bounce = std::exp(-12 * Pos(t - 0.42f)) * (t > 0.42f ? 1.0f : 0.0f);
  p.root.y += 0.05f * bounce * std::fabs(std::sin((t - 0.42f) * 18));
  p.armL.swing += 10 * bounce;
  return p;
}

// Shoved from behind: stumbles and lands on the face.
StickAngles Push(float t) {
  StickAngles stumble;
  stumble.lean = 35;
  stumble.root.y = -0.15f;
  stumble.root.z = 0.2f;
  stumble.head = 20;
  Arms(stumble, 120, 25, 20);
  stumble.legL = {40, 6, 40};
  stumble.legR = {-30, 6, 30};
  StickAngles down;
  down.lean = 86;
  down.root.y = -kPelvisY + 0.12f;
  down.root.z = 0.6f;
  down.head = -40;
  down.armL = {165, 40, 25};
  down.armR = {160, 45, 25};
  down.legL = {-4, 10, 25};
  down.legR = {2, 6, 10};
  if (t < 0.25f) return Blend(Idle(0), stumble, Smooth(0, 0.25f, t));
  const float u = Smooth(0.25f, 0.6f, t);
  StickAngles p = Blend(stumble, down, u);
  p.root.y = stumble.root.y + (down.root.y - stumble.root.y) * u * u;
  return p;
}

// Knocked off the ladder: flails and drops away from it.
StickAngles LadderDie(float t) {
  StickAngles p = Ladder(0);
  const float u = Smooth(0, 0.7f, t);
  p.lean = -10 - 60 * u;
  p.root.z = 0.05f - 0.5f * u;
  p.root.y = -0.2f * u;
  p.head = -12 + 40 * u;
  const float flail = S(t, 4);
  p.armL = {150 - 30 * u + 30 * flail, 50 * u, 30};
  p.armR = {150 - 30 * u - 30 * flail, 50 * u, 30};
  p.legL = {40 + 20 * flail, 10, 40};
  p.legR = {40 - 20 * flail, 10, 60};
  return p;
}

// Face down at the surface, arms over arms, legs fluttering.
StickAngles Swim(float t) {
  StickAngles p;
  const float s = S(t), c = C(t);
  p.lean = 84;
  p.root.y = -0.93f + 0.02f * S(t, 2);
  p.head = -62;
  p.twist = 10 * s;
  p.roll = 6 * s;
  p.armL = {95 + 95 * s, 12 + 38 * Pos(c), 25};
  p.armR = {95 - 95 * s, 12 + 38 * Pos(-c), 25};
  p.legL = {4 + 14 * S(t, 3), 6, 14};
  p.legR = {4 - 14 * S(t, 3), 6, 14};
  return p;
}

// Treading water, head above the surface.
StickAngles SwimStay(float t) {
  StickAngles p;
  const float s = S(t), c = C(t);
  p.root.y = -1.55f + 0.03f * S(t, 2);
  p.lean = 6;
  p.head = -6;
  p.armL = {35 + 25 * s, 58, 45};
  p.armR = {35 - 25 * s, 58, 45};
  p.legL = {30 * s, 10, 55 + 30 * c};
  p.legR = {-30 * s, 10, 55 - 30 * c};
  return p;
}

// On the knees, slumped, shaking the head now and then.
StickAngles Loose(float t) {
  StickAngles p;
  p.root.y = -(kPelvisY - kThigh - 0.08f) + 0.01f * S(t, 3);
  p.spine = 26;
  p.head = 38;
  p.headYaw = 22 * S(t, 2) * Smooth(0.3f, 0.45f, Frac(t)) * (1 - Smooth(0.75f, 0.9f, Frac(t)));
  Legs(p, 0, 6, 92);
  p.armL = {12, 8, 30 + 5 * S(t, 3)};
  p.armR = {12, 8, 30 - 5 * S(t, 3)};
  return p;
}

// A big step up onto the podium.
StickAngles Climb(float t) {
  StickAngles step;
  step.lean = 28;
  step.root.y = -0.12f;
  step.head = -24;
  step.legL = {92, 6, 105};
  step.legR = {-12, 6, 18};
  step.armL = {-35, 14, 40};
  step.armR = {70, 14, 40};
  StickAngles push = step;
  push.root.y = 0.05f;
  push.legL = {30, 6, 30};
  push.legR = {-5, 6, 50};
  push.armL = {45, 14, 40};
  push.armR = {-30, 14, 40};
  if (t < 0.4f) return Blend(Idle(0), step, Smooth(0, 0.4f, t));
  if (t < 0.75f) return Blend(step, push, Smooth(0.4f, 0.75f, t));
  return Blend(push, Idle(0), Smooth(0.75f, 1, t));
}

// Knee bounce every dance shares: `beats` per clip cycle.
void Bounce(StickAngles& p, float t, float beats, float depth) {
  const float b = Pos(S(t, beats));
  p.root.y = -depth * b;
  p.legL.bend = p.legR.bend = 8 + 40 * depth / 0.1f * b;
  p.legL.swing = p.legR.swing = 4 + 20 * depth / 0.1f * b;
}

StickAngles Dance(float t) {
  StickAngles p;
  Bounce(p, t, 4, 0.06f);
  p.roll = 8 * S(t, 2);
  p.head = 6 * S(t, 4);
  p.armL = {160 + 15 * S(t, 2), 30 + 20 * S(t, 2), 30};
  p.armR = {160 - 15 * S(t, 2), 30 - 20 * S(t, 2), 30};
  Legs(p, 6, 12, 20);
  return p;
}

// Jumps for joy with both arms up in a V.
StickAngles Win1(float t) {
  StickAngles p;
  const float hop = std::fabs(S(t, 2));
  p.root.y = 0.28f * hop - 0.04f;
  p.head = -14;
  Arms(p, 150, 40 + 12 * hop, 10);
  Legs(p, 12 * (1 - hop), 10, 40 * (1 - hop));
  return p;
}

// Pumps a fist, the other hand on the hip.
StickAngles Win2(float t) {
  StickAngles p;
  Bounce(p, t, 4, 0.05f);
  const float pump = Pos(S(t, 4));
  p.armR = {150 + 20 * pump, 15, 70 - 60 * pump};
  p.armL = {-20, 42, 105};
  p.head = -10 - 8 * pump;
  p.spine = -4;
  return p;
}

// Spins round with arms out.
StickAngles Win3(float t) {
  StickAngles p;
  p.yaw = 360 * Frac(t);
  p.root.y = 0.04f * S(t, 4);
  Arms(p, 10, 82 + 6 * S(t, 4), 8);
  Legs(p, 0, 8, 6);
  p.head = -6;
  return p;
}

// Disco: points up across the body, then down to the other side.
StickAngles Win4(float t) {
  StickAngles p;
  Bounce(p, t, 4, 0.05f);
  const float side = S(t, 2);
  p.armR = {120 + 40 * side, 20 + 30 * side, 4};
  p.armL = {-10, 30, 100};
  p.roll = -8 * side;
  p.headYaw = 15 * side;
  return p;
}

// Waves both arms over the head from side to side.
StickAngles Win5(float t) {
  StickAngles p;
  const float sway = S(t, 2);
  p.roll = 14 * sway;
  p.root.x = 0.05f * sway;
  p.spine = -4;
  p.armL = {165, 30 - 30 * sway, 20};
  p.armR = {165, 30 + 30 * sway, 20};
  Legs(p, 0, 10, 10);
  p.head = -12;
  return p;
}

StickAngles DanceBounce(float t) {  // "dance1": deep hip-hop bounce, arms pumping forward
  StickAngles p;
  Bounce(p, t, 4, 0.1f);
  const float pump = S(t, 4);
  p.lean = 10;
  p.armL = {70 + 30 * pump, 10, 80 - 30 * pump};
  p.armR = {70 - 30 * pump, 10, 80 + 30 * pump};
  p.head = 12 * Pos(pump);
  return p;
}

StickAngles DanceChicken(float t) {  // "dance2": flapping elbows, pecking head
  StickAngles p;
  Bounce(p, t, 4, 0.04f);
  const float flap = std::fabs(S(t, 4));
  Arms(p, 10, 25 + 45 * flap, 140);
  p.head = 20 * Pos(S(t, 2));
  p.lean = 8;
  return p;
}

StickAngles DanceTwist(float t) {  // "dance3": the twist
  StickAngles p;
  const float tw = S(t, 4);
  p.twist = 35 * tw;
  p.yaw = -15 * tw;
  p.root.y = -0.12f - 0.04f * std::fabs(tw);
  Legs(p, 25, 10, 45);
  p.armL = {60, 30, 90 + 10 * tw};
  p.armR = {60, 30, 90 - 10 * tw};
  return p;
}

StickAngles DancePoint(float t) {  // "dance4": disco point with the left arm
  StickAngles p = Win4(t);
  std::swap(p.armL, p.armR);
  p.roll = -p.roll;
  p.headYaw = -p.headYaw;
  return p;
}

StickAngles DanceFloss(float t) {  // "dance5": arms swung across in front and behind, hips the other way
  StickAngles p;
  const float sw = S(t, 4);
  p.root.x = -0.06f * sw;
  p.roll = 6 * sw;
  p.armL = {25 * sw, 25 - 35 * sw, 0};
  p.armR = {-25 * sw, 25 + 35 * sw, 0};
  Legs(p, 0, 8, 8);
  return p;
}

StickAngles DanceJacks(float t) {  // "dance6": jumping jacks
  StickAngles p;
  const float open = Pos(S(t, 4, -0.25f) * 0.5f + 0.5f);
  const float hop = std::fabs(S(t, 4));
  p.root.y = 0.12f * hop;
  Arms(p, 0, 10 + 160 * open, 6);
  Legs(p, 0, 4 + 22 * open, 6);
  return p;
}

// A quick nod and wave, as the shop's model shows off what it has just put on.
StickAngles Bow(float t) {
  StickAngles p = Idle(t);
  const float u = std::sin(std::numbers::pi_v<float> * math::Clamp01(t));
  p.spine += 18 * u;
  p.head += 12 * u;
  p.armR = {40 + 110 * u, 20 + 20 * u, 30 + 40 * std::fabs(S(t, 2))};
  return p;
}

[[maybe_unused]] const bool registered = [] {
  const std::pair<const char*, std::pair<StickClip, bool>> clips[] = {
      // state, (clip, looping)
      {"Idle", {Idle, true}},
      {"Run", {Run, true}},
      {"Crouch", {Crouch, true}},
      {"Crawl", {Crawl, true}},
      {"Ladder", {Ladder, true}},
      {"LadderUp", {LadderUp, false}},
      {"Jump", {Jump, false}},
      {"Die", {Die, false}},
      {"Push", {Push, false}},
      {"LadderDie", {LadderDie, false}},
      {"Swim", {Swim, true}},
      {"SwimStay", {SwimStay, true}},
      {"Loose", {Loose, true}},
      {"Climb", {Climb, false}},
      {"Dance", {Dance, true}},
      {"Win1", {Win1, true}},
      {"Win2", {Win2, true}},
      {"Win3", {Win3, true}},
      {"Win4", {Win4, true}},
      {"Win5", {Win5, true}},
      {"dance1", {DanceBounce, true}},
      {"dance2", {DanceChicken, true}},
      {"dance3", {DanceTwist, true}},
      {"dance4", {DancePoint, true}},
      {"dance5", {DanceFloss, true}},
      {"dance6", {DanceJacks, true}},
      // The shop's preview model: a little bow when an item is put on, idle between dances.
      {"ModelShop", {Bow, false}},
      {"dance", {Dance, true}},
  };
  for (const auto& [state, clip] : clips) StickClips::Add(state, clip.first, clip.second);
  StickClips::SetFallback("Idle");
  return true;
}();

}  // namespace

}  // namespace sd
