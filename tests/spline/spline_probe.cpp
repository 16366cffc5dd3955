/*
 * Makes the probe's operations and its jumpTo field known by name, so triggers in scene data can
 * call them.
 */
#include "tests/spline/SplineProbe.h"

SD_REGISTER_COMPONENT_BASE(SplineProbe, sd::Behaviour)

void SplineProbe::Register(sd::TypeBuilder<SplineProbe>& t) {
  t.op("Enter", &SplineProbe::Enter)
      .op("Exit", &SplineProbe::Exit)
      .op("OnPathEnd", &SplineProbe::OnPathEnd)
      .op("JumpBack", &SplineProbe::JumpBack)
      .field("jumpTo", &SplineProbe::jumpTo);
}
