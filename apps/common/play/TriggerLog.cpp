// A diagnostic component for demo and test scenes: logs every trigger and collision entry of its
// object.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace sd::sim {

class TriggerLog : public Behaviour {
  SD_COMPONENT(TriggerLog)

 public:
  void OnTriggerEnter(Collider& other) override {
    Log::Info("trigger: '{}' entered '{}' at frame {}", gameObject().path(), other.gameObject().path(),
              Time::frameCount());
  }
  void OnCollisionEnter(const Collision& c) override {
    Log::Info("collision: '{}' hit '{}' at frame {}", gameObject().path(),
              c.gameObject ? c.gameObject->path() : std::string("?"), Time::frameCount());
  }
};

SD_REGISTER_COMPONENT_BASE(TriggerLog, Behaviour)
void TriggerLog::Register(TypeBuilder<TriggerLog>&) {}

}  // namespace sd::sim
