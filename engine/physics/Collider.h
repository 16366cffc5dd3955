#pragma once
// Shapes that collide or act as trigger volumes. A collider with no rigid body on its object or on
// a parent is static: it stays where its transform puts it, and follows the transform when a
// behaviour moves it. A collider under a rigid body is part of that body.
//
// The physics world reads these values at every fixed step; a change takes effect at the next one.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace sd {

class Rigidbody;

enum class ShapeKind { Box, Sphere, Capsule };

class Collider : public Component {
  SD_COMPONENT(Collider)

 public:
  ~Collider() override;

  // A disabled collider takes part in nothing.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // A trigger is passed through and reports entries instead of collisions.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  // Centre of the shape in the object's local space.
  Vector3 center() const { return center_; }
  void setCenter(const Vector3& c);

  // The rigid body on this object or the nearest parent that has one; nullptr when static.
  Rigidbody* attachedRigidbody() const;

  virtual ShapeKind shapeKind() const = 0;
  // Raised by every change of a shape setting.
  unsigned revision() const { return revision_; }
  // Rises with every change of any collider's settings (shape, centre, trigger, enabled).
  static std::uint64_t settingsVersion() { return settingsVersion_; }

 protected:
  Collider();
  void Changed() {
    ++revision_;
    ++settingsVersion_;
  }

 private:
  bool enabled_ = true;
  bool isTrigger_ = false;
  Vector3 center_{0, 0, 0};
  unsigned revision_ = 0;
  static inline std::uint64_t settingsVersion_ = 0;
};

class BoxCollider final : public Collider {
  SD_COMPONENT(BoxCollider)

 public:
  ShapeKind shapeKind() const override { return ShapeKind::Box; }
  // Full edge lengths in local space.
  Vector3 size() const { return size_; }
  void setSize(const Vector3& s);

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
  SD_COMPONENT(SphereCollider)

 public:
  ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

// A cylinder with hemispherical caps along one local axis; `height` includes the caps.
class CapsuleCollider final : public Collider {
  SD_COMPONENT(CapsuleCollider)

 public:
  ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  // 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace sd
