/*
 * Registers the probe's four fields and two operations under the string names by which scene
 * files, SendMessage and Invoke reach them.
 */
#include "tests/engine/probe.h"

namespace sdtest {
SD_REGISTER_COMPONENT_BASE(CoreProbe, sd::Behaviour)

void CoreProbe::Register(sd::TypeBuilder<CoreProbe>& t) {
  t.field("label", &CoreProbe::label)
      .field("count", &CoreProbe::count)
      .field("other", &CoreProbe::other)
      .field("buddy", &CoreProbe::buddy)
      .op("Bump", &CoreProbe::Bump)
      .op("Add", &CoreProbe::Add);
}
}  // namespace sdtest
