/*
 * Keeps each object's local position, rotation and scale and works out world values only when they
 * are read. Every change takes a new number from one shared clock, and a cached world value holds
 * as long as its stamp equals the newest number among the object and its ancestors. A moved parent
 * therefore never has to visit its children. Setters and link changes go through Changed, which
 * also reports to an attached TransformWatch. World setters convert to the parent's space and end
 * in the local ones.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace sd {

namespace {
std::uint64_t clock = 0;  // the stamp of the newest change; never reset, so stamps never repeat

// Bitwise: a store of an equal value that differs in bits (a zero's sign) still counts.
using math::SameBits;
}  // namespace

Transform::Transform() : version_(++clock) {}

// Reported whether armed or not, so the watch learns that the slot is dead. The pointer is raw: a
// watch must outlive the transforms it is attached to, or be taken off with Unwatch.
Transform::~Transform() {
  if (watch_) watch_->reports.push_back({watchSlot_, TransformWatch::kGone});
}

void Transform::Changed(std::uint8_t kind) {
  version_ = ++clock;
  // The first matching change disarms all kinds, so a burst of moves makes one report until the
  // transform is armed again. watch_ is not checked, so armed_ may be nonzero only while a watch
  // is set. Kind 0 takes a new stamp but never reports.
  if (armed_ & kind) {
    armed_ = 0;
    watch_->reports.push_back({watchSlot_, kind});
  }
}

// One watch at a time: a second one is refused, while the same one may call again to change its
// slot. Either way it starts disarmed and with no leash, which -1 stands for.
bool Transform::Watch(TransformWatch& watch, std::uint32_t slot) {
  if (watch_ && watch_ != &watch) return false;
  watch_ = &watch;
  watchSlot_ = slot;
  armed_ = 0;
  leash_ = -1;
  return true;
}

void Transform::Unwatch() {
  watch_ = nullptr;
  armed_ = 0;
  leash_ = -1;
}

// The same number the Update methods compare against, found without refreshing any cache.
std::uint64_t Transform::worldVersion() const {
  std::uint64_t v = version_;
  for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
  return v;
}

// Brings the parents up to date first, then compares stamps. With the object at 5 and its parent
// at 3 the stamp is 5; if the parent moves and gets 9, the maximum becomes 9 and the matrix is
// rebuilt.
std::uint64_t Transform::UpdateMatrix() const {
  std::uint64_t stamp = version_;
  if (parent_) stamp = std::max(stamp, parent_->UpdateMatrix());
  if (stamp != matrixStamp_) {
    if (localStamp_ != version_) {  // the local matrix outlives moves of the parents
      // Applied right to left: scale, then rotation, then translation.
      local_ = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(glm::mat4(1), localScale_);
      localStamp_ = version_;
    }
    matrix_ = parent_ ? parent_->matrix_ * local_ : local_;
    matrixStamp_ = stamp;
  }
  return stamp;
}

// Has a cache of its own, so reading a rotation builds no matrices and scale cannot distort the
// result.
std::uint64_t Transform::UpdateRotation() const {
  std::uint64_t stamp = version_;
  if (parent_) stamp = std::max(stamp, parent_->UpdateRotation());
  if (stamp != rotationStamp_) {
    rotation_ = parent_ ? parent_->rotation_ * localRotation_ : localRotation_;
    rotationStamp_ = stamp;
  }
  return stamp;
}

// Multiplies axis by axis and ignores rotations, so under a turned parent with uneven scale it
// only approximates the real world scale.
std::uint64_t Transform::UpdateScale() const {
  std::uint64_t stamp = version_;
  if (parent_) stamp = std::max(stamp, parent_->UpdateScale());
  if (stamp != scaleStamp_) {
    scale_ = parent_ ? parent_->scale_ * localScale_ : localScale_;
    scaleStamp_ = stamp;
  }
  return stamp;
}

std::uint64_t Transform::UpdatePosition() const {
  std::uint64_t stamp = version_;
  // Needs the parent's matrix only; the object's own rotation and scale do not affect where it
  // stands.
  if (parent_) stamp = std::max(stamp, parent_->UpdateMatrix());
  if (stamp != positionStamp_) {
    position_ = parent_ ? Vector3(parent_->matrix_ * glm::vec4(localPosition_, 1)) : localPosition_;
    positionStamp_ = stamp;
  }
  return stamp;
}

SD_REGISTER_COMPONENT_BASE(Transform, Component)

void Transform::Register(TypeBuilder<Transform>& t) {
  // The keys "position", "rotation" and "scale" stand for local values, relative to the parent.
  t.property("position", &Transform::localPosition, &Transform::setLocalPosition)
      .property("rotation", &Transform::localRotation, &Transform::setLocalRotation)
      .property("scale", &Transform::localScale, &Transform::setLocalScale);
}

void Transform::setLocalPosition(const Vector3& p) {
  if (SameBits(p, localPosition_)) return;
  localPosition_ = p;
  // Moves within the leash take a new stamp but send no report and stay armed. The distance is
  // measured from leashAt_, not from the last position, so small steps add up: with a leash of
  // 0.5, standing 0.3 away is silent and 0.6 away reports.
  const bool leashed =
      (armed_ & TransformWatch::kShift) && leash_ >= 0 && glm::distance(p, leashAt_) <= leash_;
  Changed(leashed ? 0 : TransformWatch::kShift);
}

void Transform::setLocalRotation(const Quaternion& q) {
  // Normalized before the comparison, so the stored value is always the one compared.
  const Quaternion n = glm::normalize(q);
  if (SameBits(n, localRotation_)) return;
  localRotation_ = n;
  Changed(TransformWatch::kTurn);
}

void Transform::setLocalScale(const Vector3& s) {
  if (SameBits(s, localScale_)) return;
  localScale_ = s;
  Changed(TransformWatch::kShift);
}

void Transform::setPosition(const Vector3& p) {
  setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quaternion& q) {
  // Cancels the parent's rotation, so that parent times local gives q again.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorld() * glm::vec4(p, 1));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  const std::uint64_t stamp = UpdateMatrix();
  // The inverse is kept under the matrix's stamp, so many children placed under an unmoved parent
  // share one inversion.
  if (inverseStamp_ != stamp) {
    inverse_ = glm::inverse(matrix_);
    inverseStamp_ = stamp;
  }
  return Vector3(inverse_ * glm::vec4(p, 1));
}

void Transform::Translate(const Vector3& d, Space space) {
  // In Self space the step is turned but not scaled, so d keeps its length in world units.
  setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::Rotate(const Vector3& euler, Space space) {
  // Multiplying q on the right turns about the object's own axes, on the left about the world's.
  const Quaternion q = math::Euler(euler);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  // The same turn moves the offset from the point and the orientation, so the object keeps its
  // distance and the side it shows to the point.
  const Quaternion q = math::AngleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is left as it is.
  if (glm::length(d) < 1e-7f) return;
  setRotation(math::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refuses itself and its own descendants: a cycle would make the walks up through parent_
  // endless.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // World values are read before the links change; afterwards they would be computed under the new
  // parent.
  const Vector3 pos = position();
  const Quaternion rot = rotation();
  const Vector3 scale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  const bool wasActive = gameObject().activeInHierarchy();
  parent_ = parent;
  // Needed even though no local value changed. With the object at 9, the old parent at 4 and the
  // new one at 6, the maximum would stay 9 and the world values cached under the old parent would
  // pass as current.
  Changed(TransformWatch::kShift);
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(pos);
    setRotation(rot);
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3. An
    // axis on which the parent is 0 keeps the world value instead of dividing by zero.
    setLocalScale(Vector3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                          ps.z != 0 ? scale.z / ps.z : scale.z));
  }
  // Comes last, with the active state from before the move, when links and local values are final.
  gameObject().HierarchyChanged(wasActive);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts the siblings without this object: in A, B, C, moving A to 1 gives B, A, C, and
// 99 puts it last. No new stamp, as order does not affect world values.
void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  i = std::clamp(i, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + i, this);
}

// An empty path gives the object itself. At each level the first child with the name is taken,
// with no return to a later namesake if the rest of the path fails below it.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// Counts the object as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Only cuts the link: local values stay, so the world position may jump, and the game object is
// not told, unlike with SetParent(nullptr).
void Transform::Detach() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  Changed(TransformWatch::kShift);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace sd
