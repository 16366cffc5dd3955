/*
 * Registers EntryProbe as a component type, declaring no fields to the builder.
 */
#include "physics_fixture.h"

namespace sd::testing {
SD_REGISTER_COMPONENT_BASE(EntryProbe, Behaviour)
void EntryProbe::Register(TypeBuilder<EntryProbe>&) {}
}  // namespace sd::testing
