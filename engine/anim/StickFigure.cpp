/*
 * Works out a figure's pose from a clip name and a position in it, and carries attached transforms
 * along with the head or the chest. The clip comes from the animator while it is playing a state,
 * otherwise from `state` and `phase`. Awake records where the followers stand at rest, and
 * UpdatePose starts from those places on every call, so repeated calls do not add up.
 */
#include "engine/anim/StickFigure.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(StickFigure, Behaviour)

void StickFigure::Register(TypeBuilder<StickFigure>& t) {
  t.field("animator", &StickFigure::animator)
      .field("height", &StickFigure::height)
      .field("thickness", &StickFigure::thickness)
      .field("headFollowers", &StickFigure::headFollowers)
      .field("bodyFollowers", &StickFigure::bodyFollowers)
      .field("state", &StickFigure::state)
      .field("phase", &StickFigure::phase)
      .field("cyclesPerSecond", &StickFigure::cyclesPerSecond)
      .op("UpdatePose", &StickFigure::UpdatePose);
}

void StickFigure::Awake() {
  // An animator that was already assigned wins over one found on the parents.
  if (!animator) animator = gameObject().GetComponentInParent<Animator>();
  pose_ = RestPose(height);
  followers_.clear();
  // The resting places must be read before the UpdatePose call below moves the followers.
  for (const Ref<Transform>& t : headFollowers)
    if (t) followers_.push_back({t, t->localPosition(), t->localRotation(), true});
  for (const Ref<Transform>& t : bodyFollowers)
    if (t) followers_.push_back({t, t->localPosition(), t->localRotation(), false});
  UpdatePose();
}

void StickFigure::OnEnable() {
  if (auto* s = World::Get().Need<AnimationSystem>()) s->Add(*this);
}
void StickFigure::OnDisable() {
  if (auto* s = World::Get().Find<AnimationSystem>()) s->Remove(*this);
}

void StickFigure::LateUpdate() {
  // Phase counts cycles: half a second at 2 cycles per second adds 1.
  if (!animator) phase += Time::deltaTime() * cyclesPerSecond;
}

void StickFigure::UpdatePose() {
  const Animator* a = animator.get();
  if (a && !a->currentState().empty()) {
    angles_ = ClipPose(a->currentState(), a->normalizedTime());
    if (!a->nextState().empty())
      angles_ = Blend(angles_, ClipPose(a->nextState(), a->nextNormalizedTime()), a->blendWeight());
  } else {
    angles_ = ClipPose(state, phase);
  }
  pose_ = Solve(angles_, height);
  // A thickness of zero or less counts as 1. Solve has just rebuilt the pose, so the factor does
  // not build up over calls.
  const float k = thickness > 0 ? thickness : 1;
  pose_.torsoRadius *= k;
  pose_.armRadius *= k;
  pose_.legRadius *= k;

  if (followers_.empty()) return;
  const StickPose rest = RestPose(height);
  const glm::mat4 toWorld = transform().localToWorld();
  auto world = [&](const Vector3& p) { return Vector3(toWorld * glm::vec4(p, 1)); };
  const Quaternion figure = transform().rotation();
  for (Follower& f : followers_) {
    Transform* t = f.transform.get();
    if (!t) continue;
    // The part followed, where it is now and where it stands at rest, in world space.
    const Vector3 now = world(f.head ? pose_.head : pose_.chest());
    const Vector3 atRest = world(f.head ? rest.head : rest.chest());
    // Expresses the part's turn in world axes; an unturned part gives no turn, however the figure
    // itself stands.
    const Quaternion turn =
        figure * (f.head ? pose_.headRotation : pose_.torsoRotation) * glm::inverse(figure);
    // Restored first, because position() and rotation() below must read the resting place and not
    // the result of the last call.
    t->setLocalPosition(f.restLocalPosition);
    t->setLocalRotation(f.restLocalRotation);
    // The rest place relative to the part at rest, carried along and turned with the part.
    t->setPosition(now + turn * (t->position() - atRest));
    t->setRotation(turn * t->rotation());
  }
}

}  // namespace sd
