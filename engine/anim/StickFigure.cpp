#include "engine/anim/StickFigure.h"

#include "engine/anim/Animator.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(StickFigure, Behaviour)

void StickFigure::Register(TypeBuilder<StickFigure>& t) {
  t.field("animator", &StickFigure::animator)
      .field("height", &StickFigure::height)
      .field("thickness", &StickFigure::thickness)
      .field("headFollowers", &StickFigure::headFollowers)
      .field("state", &StickFigure::state)
      .field("phase", &StickFigure::phase)
      .field("cyclesPerSecond", &StickFigure::cyclesPerSecond)
      .op("UpdatePose", &StickFigure::UpdatePose);
}

void StickFigure::Awake() {
  if (!animator) animator = gameObject().GetComponentInParent<Animator>();
  pose_ = RestPose(height);
  followers_.clear();
  for (const Ref<Transform>& t : headFollowers)
    if (t) followers_.push_back({t, t->localPosition(), t->localRotation()});
  UpdatePose();
}

void StickFigure::LateUpdate() {
  if (!animator) phase += Time::deltaTime() * cyclesPerSecond;
  UpdatePose();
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
  const float k = thickness > 0 ? thickness : 1;
  pose_.torsoRadius *= k;
  pose_.armRadius *= k;
  pose_.legRadius *= k;

  if (followers_.empty()) return;
  // The head's move from where it stands at rest, in world space.
  const StickPose rest = RestPose(height);
  const glm::mat4 toWorld = transform().localToWorld();
  const Vector3 moved =
      Vector3(toWorld * glm::vec4(pose_.head, 1)) - Vector3(toWorld * glm::vec4(rest.head, 1));
  const Quaternion figure = transform().rotation();
  const Quaternion turn = figure * pose_.headRotation * glm::inverse(figure);
  const Vector3 headWorld = Vector3(toWorld * glm::vec4(pose_.head, 1));
  for (Follower& f : followers_) {
    Transform* t = f.transform.get();
    if (!t) continue;
    t->setLocalPosition(f.restLocalPosition);
    t->setLocalRotation(f.restLocalRotation);
    // Rest place relative to the resting head, carried along and turned with the head.
    const Vector3 restWorld = t->position();
    const Vector3 fromHead = restWorld - (headWorld - moved);
    t->setPosition(headWorld + turn * fromHead);
    t->setRotation(turn * t->rotation());
  }
}

}  // namespace sd
