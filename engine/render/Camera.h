#pragma once
// A perspective camera. It looks along its object's forward axis (+z) with +y up and +x to the
// right of the picture.
#include "engine/core/Engine.h"

namespace sd {

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };
inline std::vector<EnumEntry> sd_enum_entries(CameraClear*) {
  return {{"Skybox", 0}, {"SolidColor", 1}, {"DepthOnly", 2}, {"Nothing", 3}};
}

class Camera : public Behaviour {
  SD_COMPONENT(Camera)

 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClear clearFlags = CameraClear::SolidColor;
  // Cameras draw in increasing depth order; the later ones draw over the earlier.
  float depth = 0;
  int cullingMask = -1;

  // The first enabled camera, in creation order, on an active object tagged "MainCamera".
  static Camera* main();

  float aspect() const;
  // Right-handed view space looking down -z, as the usual projection expects: the camera's +z
  // forward becomes view -z and its +x right stays +x.
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  // Pixels from the bottom left of the screen; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  // Joins the render system, when the program draws.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sd
