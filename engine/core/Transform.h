#pragma once
// Position, rotation and scale of a game object, relative to its parent.
//
// World values are cached: every local change (and a new parent) takes a fresh stamp from one
// process-wide counter, and a cached world pose stays valid while the newest stamp on the way to
// the root is the one it was made with.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sd {

enum class Space { World, Self };

// Told of changes to the transforms it watches, for an owner that keeps what it works out from
// world poses and would rather not look at every transform each frame to see what moved. A
// transform armed for some kinds of change adds one report at the first change of those kinds
// (of the kind that change was) and then stays quiet until armed again; a watched transform also
// reports, armed or not, when it is destroyed. A transform has at most one watch.
class TransformWatch {
 public:
  static constexpr std::uint8_t kTurn = 1;   // a new local rotation
  static constexpr std::uint8_t kShift = 2;  // a new local position or scale, or a new parent
  static constexpr std::uint8_t kGone = 4;   // destroyed (never armed; always reported)
  struct Report {
    std::uint32_t slot;  // the slot given to Transform::Watch
    std::uint8_t kind;
  };
  // Room for one change and one destruction report from each watched transform keeps a report
  // from allocating.
  std::vector<Report> reports;
};

class Transform final : public Component {
  SD_COMPONENT(Transform)

 public:
  Transform();
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(math::Euler(e)); }

  Vector3 position() const {
    UpdatePosition();
    return position_;
  }
  void setPosition(const Vector3& p);
  Quaternion rotation() const {
    UpdateRotation();
    return rotation_;
  }
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void setEulerAngles(const Vector3& e) { setRotation(math::Euler(e)); }
  Vector3 lossyScale() const {
    UpdateScale();
    return scale_;
  }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  // Local to world matrix.
  const glm::mat4& localToWorld() const {
    UpdateMatrix();
    return matrix_;
  }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;

  // Differs from any earlier value once this transform's world pose may have changed: a local
  // change here or on a parent, or a new parent. Cheap: a walk to the root.
  std::uint64_t worldVersion() const;
  // Differs from any earlier value once a local value of this transform or its parent changed.
  std::uint64_t localVersion() const { return version_; }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

  void Translate(const Vector3& d, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = {0, 1, 0});
  void LookAt(const Transform& target, const Vector3& worldUp = {0, 1, 0}) {
    LookAt(target.position(), worldUp);
  }

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `more` children beyond those it has, for an object that will be handed from one
  // parent to another while the game runs.
  void ReserveChildren(int more) { children_.reserve(children_.size() + static_cast<size_t>(more)); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  // Child by name, or by a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  Transform* root();

  // Watching (see TransformWatch): false when another watch has this transform already. A watch
  // must unwatch its transforms before it goes.
  bool Watch(TransformWatch& watch, std::uint32_t slot);
  void Unwatch();
  // The slot this transform has in `watch`, or -1 when `watch` does not watch it.
  std::int64_t WatchSlot(const TransformWatch& watch) const {
    return watch_ == &watch ? static_cast<std::int64_t>(watchSlot_) : -1;
  }
  // The kinds of change to report next (TransformWatch::kTurn, kShift); 0 disarms.
  void Arm(std::uint8_t kinds) {
    if (watch_) armed_ = kinds;
  }
  // A new local position within `radius` of `at` is no shift to report (a negative radius: any
  // is); a new scale or parent still is.
  void Leash(const Vector3& at, float radius) {
    leashAt_ = at;
    leash_ = radius;
  }

 private:
  // Each brings one world value up to date, along with what it is made from on the way to the
  // root, and returns the newest stamp up to the root.
  std::uint64_t UpdateMatrix() const;
  std::uint64_t UpdateRotation() const;
  std::uint64_t UpdateScale() const;
  std::uint64_t UpdatePosition() const;
  void Changed(std::uint8_t kind);
  void Detach();

  std::uint64_t version_;  // stamp of the last local change or new parent
  // Each cached world value with the newest stamp up to the root it was made for.
  mutable std::uint64_t localStamp_ = 0, matrixStamp_ = 0, inverseStamp_ = 0, rotationStamp_ = 0,
                        scaleStamp_ = 0, positionStamp_ = 0;
  mutable glm::mat4 local_{1}, matrix_{1}, inverse_{1};
  mutable Quaternion rotation_{1, 0, 0, 0};
  mutable Vector3 scale_{1, 1, 1}, position_{0, 0, 0};
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  TransformWatch* watch_ = nullptr;
  std::uint32_t watchSlot_ = 0;
  std::uint8_t armed_ = 0;
  float leash_ = -1;
  Vector3 leashAt_{0, 0, 0};
  friend class GameObject;
  friend class World;
};

}  // namespace sd
