#pragma once
// A laser gate: slides back and forth between two points and draws a beam from its emitter to
// whatever the beam meets first. It reports hits to no one: the runners react to the gate's
// trigger volumes themselves.
//
// The beam's end only matters to the picture, so the beam is cast only while some camera could
// show it: out of every camera's view (with room for the camera's move before the picture is
// drawn) it is not cast, and its line is switched off until it is cast again, so it never shows
// the ends of an earlier frame. With no camera at all the beam is cast every frame.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"

namespace sd {
class Camera;
class LineRenderer;
}  // namespace sd

class laser : public sd::Behaviour {
  SD_COMPONENT(laser)

 public:
  // Which axis of the gate object the beam follows, taken once before the first frame.
  enum class Directions { Up = 0, Forward = 1, Down = 2, Right = 3, Left = 4 };

  // The emitter: the beam starts at its position.
  sd::Ref<sd::Transform> rayPos;
  sd::Ref<sd::Transform> startPos;
  sd::Ref<sd::Transform> LastPos;
  float speed = 5;
  Directions directions = Directions::Up;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // False while heading for LastPos, true while heading for startPos.
  bool headingForStart() const { return change; }
  sd::Vector3 beamDirection() const { return dir; }
  // Whether the beam was cast this frame (false: no camera could show it).
  bool beamCast() const { return cast_; }

 private:
  void Movement();
  void RayMethod();
  void Cast(const sd::Vector3& from);
  void FindCameras();
  // Whether a camera that may draw this frame could show some of the beam's path from `from`;
  // true when there is no camera.
  bool MayBeSeen(const sd::Vector3& from);
  bool StillOutOfView(const sd::Vector3& from) const;
  void ShowLine(bool show);

  // A camera as MayBeSeen last saw it, and its widened view.
  struct View {
    bool counted = false;  // active and enabled
    bool shows = false;    // draws the gate's layer
    sd::Vector3 eye{0, 0, 0};
    sd::Quaternion rotation{1, 0, 0, 0};
    // What the view's shape was made from (NaN: not made yet) ...
    float fov = NAN, aspect_ = NAN, far = NAN, move_ = NAN, turn_ = NAN;
    // ... and the shape: taken to show everything, or the reach of its ball, the cosine of the
    // cone's half-angle and how far its apex is drawn back.
    bool wide = true;
    float reach = 0, cosHalf = 1, apexBack = 0;

    void Shape(const sd::Camera& camera, float move, float turn);
    bool Meets(const sd::Vector3& eye, const sd::Vector3& axis, const sd::Vector3& p, const sd::Vector3& d,
               float length) const;
  };

  sd::Ref<sd::LineRenderer> line;
  bool change = false;
  sd::Vector3 dir{0, 0, 0};
  bool cast_ = false;
  // The line was switched off here because its ends are not this frame's.
  bool lineHidden_ = false;
  // The world's cameras, found again whenever the world has made an object since.
  std::vector<sd::Ref<sd::Camera>> cameras_;
  std::vector<View> views_;  // one per camera
  // Where the beam started and the frame, when MayBeSeen last looked.
  sd::Vector3 lookedFrom_{0, 0, 0};
  long long lookedAt_ = -1;
  std::uint64_t camerasFoundAt_ = 0;
  bool camerasFound_ = false;
};

inline std::array<sd::EnumEntry, 5> sd_enum_entries(laser::Directions*) {
  return {{{"Up", 0}, {"Forward", 1}, {"Down", 2}, {"Right", 3}, {"Left", 4}}};
}
