#pragma once
// The smart bot (also registered as "smart"), to be made directly: `everyMoment` makes one that
// works its choice out the long way, every hazard in sight at every moment against the way's
// point worked out, with none of the bounds that let the bot leave most of them out. Both choose
// alike; the long way is there to check the short one against.
#include <memory>

#include "apps/common/Extensions.h"

namespace sd::sim {

std::unique_ptr<Bot> MakeSmartBot(bool everyMoment);

}  // namespace sd::sim
