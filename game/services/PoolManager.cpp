#include "game/services/PoolManager.h"

sd::GameObject* PoolManager::Spawn(const sd::GameObject& templ, sd::Transform* parent,
                                   const sd::Vector3& position, const sd::Quaternion& rotation) {
  sd::GameObject* clone = sd::Instantiate(templ, parent);
  clone->transform().setLocalPosition(position);
  clone->transform().setLocalRotation(rotation);
  return clone;
}

void PoolManager::Recycle(sd::GameObject* obj) {
  if (!obj || !obj->alive()) {
    sd::Log::Error("NullReference key on Recycle");
    return;
  }
  sd::Destroy(obj);
}
