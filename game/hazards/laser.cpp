#include "game/hazards/laser.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"

SD_REGISTER_COMPONENT_BASE(laser, sd::Behaviour)

void laser::Register(sd::TypeBuilder<laser>& t) {
  t.field("rayPos", &laser::rayPos)
      .field("startPos", &laser::startPos)
      .field("LastPos", &laser::LastPos)
      .field("speed", &laser::speed)
      .field("directions", &laser::directions);
}

namespace {

// How far a camera may move and turn between a gate's update and the picture of the same frame:
// a little at any frame rate (a shake, the hand-over between the cameras), and more the longer the
// frame. A camera that follows a runner moves with it, at well under the speed allowed here.
constexpr float kCameraMove = 1, kCameraSpeed = 30;  // units, units/s
constexpr float kCameraTurn = 5 * sd::math::kDeg2Rad,
                kCameraTurnSpeed = 120 * sd::math::kDeg2Rad;  // rad, rad/s
// Past this half-angle the widened view is taken to show everything.
constexpr float kWidestView = 88 * sd::math::kDeg2Rad;

}  // namespace

// The view cone of a camera, widened by `move` units and `turn` radians: round the camera's axis,
// through the corners of its picture and out to them at the far plane. A turn by at most `turn`
// keeps what the camera shows within the cone widened by `turn`, and a move by at most `move`
// within that cone with its apex drawn back along the axis. Made again only when what it is made
// from changes.
void laser::View::Shape(const sd::Camera& camera, float move, float turn) {
  const float aspect = camera.aspect();
  if (fov == camera.fieldOfView && aspect_ == aspect && far == camera.farClipPlane && move_ == move &&
      turn_ == turn)
    return;
  fov = camera.fieldOfView;
  aspect_ = aspect;
  far = camera.farClipPlane;
  move_ = move;
  turn_ = turn;
  const float up = std::tan(fov * 0.5f * sd::math::kDeg2Rad);
  const float corner = std::atan(up * std::sqrt(1 + aspect * aspect));
  const float half = corner + turn;
  wide = !(half < kWidestView) || !(up > 0);
  if (wide) return;
  // The ball round the eye through the far plane's corners.
  reach = far / std::cos(corner) + move;
  cosHalf = std::cos(half);
  apexBack = move / std::sin(half);
}

// Whether the segment from `p` along the unit vector `d`, `length` long (may be infinite), comes
// into the widened view of a camera at `eye` looking along `axis`.
bool laser::View::Meets(const sd::Vector3& eye, const sd::Vector3& axis, const sd::Vector3& p,
                        const sd::Vector3& d, float length) const {
  if (wide) return true;
  // The part of the segment within the camera's reach.
  const sd::Vector3 u = p - eye;
  const float ud = glm::dot(u, d);
  const float disc = ud * ud - glm::dot(u, u) + reach * reach;
  if (disc < 0) return false;
  const float root = std::sqrt(disc);
  const float s0 = std::max(0.0f, -ud - root), s1 = std::min(length, -ud + root);
  if (s0 > s1) return false;

  // How far inside the cone a point of the segment is: concave along the segment, so its largest
  // value on [s0, s1] is at an end or where it stops rising.
  const sd::Vector3 apex = eye - axis * apexBack;
  const sd::Vector3 w = p - apex;
  const float wf = glm::dot(w, axis), wd = glm::dot(w, d), df = glm::dot(d, axis);
  auto inside = [&](float s) { return wf + s * df - cosHalf * glm::length(w + d * s); };
  float best = std::max(inside(s0), inside(s1));
  const float k = df / cosHalf;
  if (std::fabs(k) < 1) {
    const float off = std::sqrt(std::max(0.0f, glm::dot(w, w) - wd * wd));
    const float s = std::clamp(off * k / std::sqrt(1 - k * k) - wd, s0, s1);
    best = std::max(best, inside(s));
  }
  // A little slack for rounding.
  return best >= -1e-3f * (1 + glm::length(w) + s1);
}

void laser::Start() {
  line = GetComponent<sd::LineRenderer>();
  // The beam is drawn with two points, whatever the scene gave the renderer.
  if (line && line->positionCount() < 2) line->setPositionCount(2);
  const sd::Transform& t = transform();
  // The axis is copied into dir once, so turning the gate later does not turn the beam.
  switch (directions) {
    case Directions::Up: dir = t.up(); break;
    case Directions::Forward: dir = t.forward(); break;
    case Directions::Down: dir = -t.up(); break;
    case Directions::Right: dir = t.right(); break;
    case Directions::Left: dir = -t.right(); break;
  }
}

void laser::Update() {
  Movement();
  RayMethod();
}

void laser::Movement() {
  const sd::Transform* target = change ? startPos.get() : LastPos.get();
  if (!target) return;
  const sd::Vector3 goal = target->position();
  transform().setPosition(sd::math::MoveTowards(transform().position(), goal, speed * sd::Time::deltaTime()));
  // The goal counts as reached within 0.1 units, and the next frame heads for the other point.
  if (sd::math::Distance(transform().position(), goal) < 0.1f) change = !change;
}

// The beam is recast every frame that may show it, also while paused: a ray cast takes no frame
// time.
void laser::RayMethod() {
  cast_ = false;
  if (!rayPos || !line) return;
  const sd::Vector3 from = rayPos->position();
  if (MayBeSeen(from))
    Cast(from);
  else
    ShowLine(false);
}

// A camera can still jump after the gate's update, as when the runner it follows is sent back to a
// respawn point: a beam it now shows is cast before the picture is drawn.
void laser::LateUpdate() {
  if (cast_ || !rayPos || !line) return;
  const sd::Vector3 from = rayPos->position();
  if (!StillOutOfView(from) && MayBeSeen(from)) Cast(from);
}

// A cast that meets nothing leaves the line as it was.
void laser::Cast(const sd::Vector3& from) {
  cast_ = true;
  sd::RaycastHit hit;
  if (!sd::Physics::DrawnRaycast(from, dir, hit, sd::Physics::Infinity, sd::Physics::DefaultRaycastLayers))
    return;
  line->SetPosition(0, from);
  line->SetPosition(1, hit.point);
  ShowLine(true);
}

void laser::FindCameras() {
  const sd::World& world = sd::World::Get();
  if (camerasFound_ && camerasFoundAt_ == world.objectsMade()) return;
  camerasFound_ = true;
  camerasFoundAt_ = world.objectsMade();
  cameras_.clear();
  for (sd::GameObject* go : world.Objects())
    for (sd::Camera* c : go->GetComponents<sd::Camera>()) cameras_.emplace_back(c);
  views_.assign(cameras_.size(), View{});
}

bool laser::MayBeSeen(const sd::Vector3& from) {
  FindCameras();
  const float dt = sd::Time::deltaTime();
  const float move = kCameraMove + kCameraSpeed * dt + line->startWidth + line->endWidth;
  const float turn = kCameraTurn + kCameraTurnSpeed * dt;
  const int layer = 1 << (gameObject().layer & 31);
  bool anyCamera = false;
  lookedFrom_ = from;
  lookedAt_ = sd::Time::frameCount();
  for (size_t i = 0; i < cameras_.size(); ++i) {
    const sd::Camera* c = cameras_[i].get();
    View& v = views_[i];
    v.counted = c && c->isActiveAndEnabled();
    if (!v.counted) continue;
    anyCamera = true;
    v.shows = (c->cullingMask & layer) != 0;
    if (!v.shows) continue;
    const sd::Transform& t = c->transform();
    v.eye = t.position();
    v.rotation = t.rotation();
    v.Shape(*c, move, turn);
    if (v.Meets(v.eye, v.rotation * sd::Vector3(0, 0, 1), from, dir, sd::Physics::Infinity)) return true;
  }
  return !anyCamera;
}

// After MayBeSeen found no camera could show the beam, whether each camera has since moved and
// turned by at most half of what that allowed for, with nothing else about it changed: the other
// half still covers what it does before the picture is drawn, so the beam is still out of view.
bool laser::StillOutOfView(const sd::Vector3& from) const {
  const sd::World& world = sd::World::Get();
  if (!camerasFound_ || camerasFoundAt_ != world.objectsMade() || lookedAt_ != sd::Time::frameCount() ||
      from != lookedFrom_)
    return false;
  const float dt = sd::Time::deltaTime();
  const float move = 0.5f * (kCameraMove + kCameraSpeed * dt);
  const float turn = 0.5f * (kCameraTurn + kCameraTurnSpeed * dt);
  const float cosHalfTurn = std::cos(0.5f * turn);
  const int layer = 1 << (gameObject().layer & 31);
  bool anyCamera = false;
  for (size_t i = 0; i < cameras_.size(); ++i) {
    const sd::Camera* c = cameras_[i].get();
    const View& v = views_[i];
    const bool counted = c && c->isActiveAndEnabled();
    if (counted != v.counted) return false;
    if (!counted) continue;
    anyCamera = true;
    if (((c->cullingMask & layer) != 0) != v.shows) return false;
    if (!v.shows) continue;
    if (c->fieldOfView != v.fov || c->aspect() != v.aspect_ || c->farClipPlane != v.far) return false;
    const sd::Transform& t = c->transform();
    if (sd::math::Distance(t.position(), v.eye) > move) return false;
    // The angle between two rotations is 2 acos |q1 . q2|.
    if (std::fabs(glm::dot(t.rotation(), v.rotation)) < cosHalfTurn) return false;
  }
  return anyCamera;
}

void laser::ShowLine(bool show) {
  if (show) {
    if (lineHidden_) line->setEnabled(true);
    lineHidden_ = false;
  } else if (!lineHidden_ && line->enabled()) {
    line->setEnabled(false);
    lineHidden_ = true;
  }
}
