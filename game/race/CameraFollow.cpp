/*
 * Moves a race camera through its phases: following the runner, handing over to the next camera,
 * and the shots after the finish. LateUpdate picks Follow, WinOrbit or Circle from the game
 * manager's state and lays the shake on top of the result. Follow also opens the race, as its
 * rising blend shows the UI panel and then sets gameStart. The shake's clock is static and shared
 * by all cameras, while each one keeps the offset it has applied.
 */
#include "game/race/CameraFollow.h"

#include "engine/core/Reset.h"
#include "game/race/canvasmanager.h"
#include "game/race/gamemanager.h"

using sd::Vector3;

SD_REGISTER_COMPONENT_BASE(CameraFollow, sd::Behaviour)

SD_ON_RESET(CameraFollow, ResetOrder::Game, &CameraFollow::ResetStatics)

void CameraFollow::ResetStatics() {
  // The frame mark goes to -1, which no frame count equals, so the first shake after a reset is
  // counted down from its first frame.
  shakeLeft_ = shakeSeconds_ = shakeAmplitude_ = 0;
  shakeFrame_ = -1;
}

// A new shake replaces the one under way instead of adding to it. A length of zero or less is
// ignored and does not stop a running shake.
void CameraFollow::Shake(float seconds, float amplitude) {
  if (seconds <= 0) return;
  shakeLeft_ = shakeSeconds_ = seconds;
  shakeAmplitude_ = amplitude;
}

void CameraFollow::Register(sd::TypeBuilder<CameraFollow>& t) {
  t.field("Player", &CameraFollow::Player)
      .field("nextCamera", &CameraFollow::nextCamera)
      .field("cameraRotate", &CameraFollow::cameraRotate)
      .field("lastPos", &CameraFollow::lastPos)
      .field("_cameraoffset", &CameraFollow::_cameraoffset)
      .field("Smooth", &CameraFollow::Smooth)
      .field("move", &CameraFollow::move)
      .field("cameraMoveSpeed", &CameraFollow::cameraMoveSpeed)
      .field("mainCamera", &CameraFollow::mainCamera)
      .field("camNextRotation", &CameraFollow::camNextRotation)
      .field("camRotation", &CameraFollow::camRotation)
      .field("nextoffset", &CameraFollow::nextoffset)
      .field("isStart", &CameraFollow::isStart)
      .op("MoveCamera", &CameraFollow::MoveCamera);
}

// Turns a blend meant for one reference frame into one for dt seconds, so the motion does not
// depend on the frame rate. What remains of the way is multiplied up: with 0.5 per frame and a dt
// of two reference frames, 0.25 remains and the result is 0.75. A factor of 1 arrives at once,
// even when dt is 0.
float PerFrameFactor(float perFrame, float dt) {
  const float f = sd::math::Clamp01(perFrame);
  if (f >= 1) return 1;
  if (dt <= 0) return 0;
  return 1 - std::pow(1 - f, dt * kReferenceFps);
}

// Turns the direction from a to b and blends the length separately. Halfway from (2, 0, 0) to (0,
// 4, 0) the result points 45 degrees between them with length 3.
Vector3 SlerpVector(const Vector3& a, const Vector3& b, float t) {
  t = sd::math::Clamp01(t);
  const float la = glm::length(a), lb = glm::length(b);
  // A vector of almost no length has no direction to turn, so this case blends in a straight line.
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  const Vector3 da = a / la, db = b / lb;
  // Rounding can push the product just past 1, where acos would give NaN.
  const float dot = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
  const float angle = std::acos(dot);
  Vector3 dir;
  if (angle < 1e-5f) {
    dir = da;
  } else {
    Vector3 axis = glm::cross(da, db);
    if (glm::length(axis) < 1e-6f) {
      // Opposite directions: turn about any axis at right angles to a.
      axis = glm::cross(da, std::fabs(da.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
    }
    dir = glm::angleAxis(angle * t, glm::normalize(axis)) * da;
  }
  return dir * (la + (lb - la) * t);
}

namespace {
// Seconds of the win orbit before a tap skips it: the finger that carried the runner home is
// not a tap.
constexpr float kSkipAfter = 0.4f;
}  // namespace

void CameraFollow::Start() {
  checkCam = false;
  if (nextCamera) {
    camNextRotation = nextCamera->rotation();
    nextoffset = nextCamera->position();
    nextCam = nextCamera->gameObject().GetComponent<CameraFollow>();
    if (nextCam) nextCam->isStart = false;
  }
  if (mainCamera) {
    // The camera after the main one is the one that opens the race, once Follow has handed over to
    // it.
    if (nextCam) nextCam->isStart = true;
    if (Player) _cameraoffset = transform().position() - Player->position();
  }
  canvasManager = canvasmanager::Instance;
  gameManager = gamemanager::Instance;
}

void CameraFollow::LateUpdate() {
  gamemanager* gm = gameManager.get();
  if (!gm) return;
  // Last frame's shake comes off before the camera moves on from where it really is.
  sd::Transform& t = transform();
  t.setPosition(t.position() - shakeOffset_);
  shakeOffset_ = {0, 0, 0};
  // Following goes on until winPos reaches the last index of the list: with four runners, while it
  // is below 3. After that the camera circles.
  const bool following = !gm->rotate && gm->winPos < static_cast<int>(gm->playerList.size()) - 1;
  if (gm->rotate)
    WinOrbit();
  else if (following)
    Follow();
  else
    Circle();
  // Follow may just have switched this object off for the next camera; the test keeps a shake from
  // being laid on a camera no longer in use.
  if (shakeLeft_ <= 0 || !following || !gameObject().activeInHierarchy()) return;
  // The clock runs once a frame, whichever camera is first.
  if (shakeFrame_ != sd::Time::frameCount()) {
    shakeFrame_ = sd::Time::frameCount();
    shakeLeft_ = std::max(0.0f, shakeLeft_ - sd::Time::deltaTime());
  }
  // The swing fades in a straight line. With 0.25 s left of a 0.5 s shake of amplitude 0.2 the
  // fade is 0.5, so x stays within 0.1 and y within 0.06.
  const float fade = shakeSeconds_ > 0 ? shakeLeft_ / shakeSeconds_ : 0;
  const float phase = shakeLeft_ * 60.0f;
  shakeOffset_ =
      Vector3(std::sin(phase * 1.7f), std::sin(phase * 2.3f + 1.0f) * 0.6f, 0) * (shakeAmplitude_ * fade);
  t.setPosition(t.position() + shakeOffset_);
}

void CameraFollow::WinOrbit() {
  sd::Transform& t = transform();
  const float dt = sd::Time::deltaTime();
  // A tap once the orbit is under way opens the win screen at once; the camera flies on behind it.
  if (timer_ >= kSkipAfter && sd::Input::GetMouseButtonDown(0) && canvasManager) canvasManager->ShowWin();
  // For the first 3 seconds the camera flies towards cameraRotate with its eye on the runner;
  // after that it eases to lastPos.
  if (timer_ < 3) {
    const float speed = timer_ < 1.8f ? 10.0f : 9.0f;
    if (cameraRotate)
      t.setPosition(sd::math::MoveTowards(t.position(), cameraRotate->position(), dt * speed));
    if (Player) t.LookAt(*Player);
    timer_ += dt;
    return;
  }
  if (!lastPos) return;
  const float f = PerFrameFactor(2 * cameraMoveSpeed, dt);
  t.setPosition(SlerpVector(t.position(), lastPos->position(), f));
  t.setRotation(glm::slerp(t.rotation(), lastPos->rotation(), f));
  // This holds in every frame spent within 3 units of lastPos, and a tap may have come first, so
  // ShowWin has to accept repeated calls.
  if (sd::math::Distance(t.position(), lastPos->position()) < 3 && canvasManager) canvasManager->ShowWin();
}

void CameraFollow::Follow() {
  sd::Transform& t = transform();
  // The hand-over gives the next camera this one's pose, so the picture does not jump, along with
  // the rotation and offset it is to ease towards. All of it is set before the next camera is
  // switched on.
  if (move) {
    CameraFollow* next = nextCam.get();
    if (!next) return;
    next->transform().setRotation(t.rotation());
    next->transform().setPosition(t.position());
    next->camRotation = camNextRotation;
    if (Player) next->_cameraoffset = nextoffset - Player->position();
    next->Smooth = cameraMoveSpeed;
    gameObject().SetActive(false);
    next->gameObject().SetActive(true);
    sd::Log::Info("changecamera!!");
    return;
  }
  // The blend rises by time, so the race starts as soon after the hand-over at any frame rate.
  const float dt = sd::Time::deltaTime();
  const float s = Smooth + kSmoothPerSecond * dt;
  Smooth = s <= 1 ? s : 1;
  gamemanager* gm = gameManager.get();
  // The panel appears from a blend of 0.5 and the race starts from 0.7. Once gameStart is set this
  // block no longer runs.
  if (isStart && !gm->gameStart && Smooth >= 0.5f) {
    if (canvasManager && canvasManager->uIPanel) canvasManager->uIPanel->SetActive(true);
    if (Smooth >= 0.7f) gm->gameStart = true;
  }
  const float f = PerFrameFactor(Smooth, dt);
  if (Player) t.setPosition(SlerpVector(t.position(), Player->position() + _cameraoffset, f));
  if (!mainCamera) {
    const sd::Transform* parent = t.parent();
    const std::uint64_t parentVersion = parent ? parent->worldVersion() : 0;
    Settled& kept = settled_;
    // If the last turn left the local rotation unchanged bit for bit, and the factor, target,
    // parent and own rotation are still the same, turning again would change nothing and is
    // skipped. The parent's version counts because the target is a world rotation.
    if (kept.held && kept.parent == parent && kept.parentVersion == parentVersion &&
        sd::math::SameBits(kept.factor, f) && sd::math::SameBits(kept.towards, camRotation) &&
        sd::math::SameBits(kept.local, t.localRotation()))
      return;
    const sd::Quaternion before = t.localRotation();
    t.setRotation(glm::slerp(t.rotation(), camRotation, f));
    kept = {sd::math::SameBits(before, t.localRotation()),
            f,
            camRotation,
            t.localRotation(),
            parent,
            parentVersion};
  }
}

// Spirals in on the runner and stops once within 10 units. A frame of 0.02 s brings the camera
// 0.05 units nearer and 0.9 degrees round.
void CameraFollow::Circle() {
  if (!Player) return;
  sd::Transform& t = transform();
  const float dt = sd::Time::deltaTime();
  if (sd::math::Distance(t.position(), Player->position()) <= 10) return;
  t.setPosition(sd::math::MoveTowards(t.position(), Player->position(), dt * 2.5f));
  t.RotateAround(Player->position(), Vector3(0, 1, 0), dt * -45.0f);
  t.LookAt(*Player);
}
