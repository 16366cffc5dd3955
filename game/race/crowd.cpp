/*
 * Cycles each figure through two targets: listno picks the top or the ground, and reaching the
 * ground passes the turn to the next child. Nothing moves until gamemanager's gameStart is true.
 */
#include "game/race/crowd.h"

#include "game/race/gamemanager.h"

SD_REGISTER_COMPONENT_BASE(crowd, sd::Behaviour)

void crowd::Register(sd::TypeBuilder<crowd>& t) { t.field("speed", &crowd::speed); }

namespace {
constexpr float kHop = 1;
constexpr float kArrived = 0.001f;
}  // namespace

// Child childno must exist; callers check the child count first.
void crowd::TakeTargets() {
  const sd::Vector3 at = transform().GetChild(childno)->localPosition();
  newpos = at + sd::Vector3(0, kHop, 0);
  oldpos = at;
  movelist.clear();
  movelist.push_back(newpos);
  movelist.push_back(oldpos);
}

void crowd::Start() {
  if (transform().childCount() == 0) {
    sd::Log::Warning("crowd on '{}': no spectator figures to wave", gameObject().path());
    return;
  }
  TakeTargets();
}

void crowd::Update() {
  const gamemanager* gm = gamemanager::Instance.get();
  if (!gm || !gm->gameStart) return;
  // Figures removed since their targets were taken: the wave starts again at the first.
  if (childno >= transform().childCount() || movelist.size() != 2) {
    if (transform().childCount() == 0) return;
    childno = 0;
    listno = 0;
    TakeTargets();
  }
  sd::Transform* c = transform().GetChild(childno);
  const sd::Vector3 goal = movelist[static_cast<size_t>(listno)];
  // At speed 7 and 0.02 s per frame a step is 0.14, so the rise takes 8 frames. MoveTowards
  // doesn't overshoot the goal.
  c->setLocalPosition(sd::math::MoveTowards(c->localPosition(), goal, speed * sd::Time::deltaTime()));
  if (sd::math::Distance(c->localPosition(), goal) >= kArrived) return;
  if (listno == 0) {
    listno = 1;
    return;
  }
  listno = 0;
  // After the last figure the wave wraps round to child 0.
  childno = childno < transform().childCount() - 1 ? childno + 1 : 0;
  TakeTargets();
}
