#pragma once
// Hands out clones of object templates and takes them back. Until a scene gives the manager
// startup pools, no template has a pool: Spawn clones an untracked object and Recycle destroys it.
#include "engine/core/Engine.h"

class PoolManager {
 public:
  PoolManager() = delete;

  static sd::GameObject* Spawn(const sd::GameObject& templ, sd::Transform* parent = nullptr,
                               const sd::Vector3& position = {0, 0, 0},
                               const sd::Quaternion& rotation = {1, 0, 0, 0});
  // Takes back a handed-out instance, or destroys (at the end of the frame) any other object.
  static void Recycle(sd::GameObject* obj);
};
