/*
 * Registers the component and exposes its mesh under the field name "mesh".
 */
#include "engine/render/MeshFilter.h"

namespace sd {

SD_REGISTER_COMPONENT_BASE(MeshFilter, Component)

void MeshFilter::Register(TypeBuilder<MeshFilter>& t) { t.field("mesh", &MeshFilter::mesh); }

}  // namespace sd
