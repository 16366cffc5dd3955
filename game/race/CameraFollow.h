#pragma once
// The follow camera. The start camera frames the runner behind the home menu and the countdown,
// then hands over to the race camera, which follows the runner, shows the HUD and starts the
// race; after a win it flies the win orbit and opens the win screen, after a loss it circles.
#include <cstdint>

#include "engine/core/Engine.h"

class canvasmanager;
class gamemanager;

class CameraFollow : public sd::Behaviour {
  SD_COMPONENT(CameraFollow)

 public:
  sd::Ref<sd::Transform> Player;
  sd::Ref<sd::Transform> nextCamera;
  sd::Ref<sd::Transform> cameraRotate;
  sd::Ref<sd::Transform> lastPos;
  sd::Vector3 _cameraoffset{0, 0, 0};
  float Smooth = 0.5f;
  bool move = false;
  float cameraMoveSpeed = 0.1f;
  bool mainCamera = false;
  sd::Quaternion camNextRotation{1, 0, 0, 0};
  sd::Quaternion camRotation{1, 0, 0, 0};
  sd::Vector3 nextoffset{0, 0, 0};
  bool isStart = false;

  void Start() override;
  void LateUpdate() override;
  void MoveCamera() { move = true; }

  float timer() const { return timer_; }

  // Shakes the camera that is following the runner for `seconds`, by up to `amplitude` units,
  // fading out. The shake is laid over the follow motion and taken off again, so the follow
  // itself never drifts.
  static void Shake(float seconds, float amplitude);
  static bool shaking() { return shakeLeft_ > 0; }
  static void ResetStatics();

 private:
  void WinOrbit();
  void Follow();
  void Circle();

  float timer_ = 0;
  sd::Vector3 shakeOffset_{0, 0, 0};
  // The race view's turn once it has settled: the last blend changed nothing, and neither the
  // blend, the rotation it blends towards, the local rotation nor the parent has changed since,
  // so the next blend would change nothing either.
  struct Settled {
    bool held = false;
    float factor = 0;
    sd::Quaternion towards{1, 0, 0, 0}, local{1, 0, 0, 0};
    const sd::Transform* parent = nullptr;
    std::uint64_t parentVersion = 0;
  } settled_;
  static inline float shakeLeft_ = 0, shakeSeconds_ = 0, shakeAmplitude_ = 0;
  static inline long long shakeFrame_ = -1;
  sd::Ref<CameraFollow> nextCam;
  bool checkCam = false;
  sd::Ref<canvasmanager> canvasManager;
  sd::Ref<gamemanager> gameManager;
};

// How fast the hand-over's blend factor `Smooth` rises, per second of game time.
inline constexpr float kSmoothPerSecond = 0.6f;
// The frame rate the cameras' interpolation factors are tuned at.
inline constexpr float kReferenceFps = 60;

// A factor meant for one frame at kReferenceFps, made into the factor for a frame of `dt`
// seconds: the same at 60 fps, the same blend per second at any other rate; 1 stays 1.
float PerFrameFactor(float perFrame, float dt);

// Turns the direction of `a` towards `b` by the fraction t of the angle between them and
// interpolates the length; t is clamped to 0..1.
sd::Vector3 SlerpVector(const sd::Vector3& a, const sd::Vector3& b, float t);
