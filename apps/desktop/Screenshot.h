#pragma once
#include "apps/desktop/Flags.h"

namespace stickdash {

// Plays the game offscreen as the simulator does and writes the last frame as a PNG; returns the
// exit code (0 written, 2 bad input, 1 no offscreen context or the file cannot be written).
int RunScreenshot(const Flags& flags);

}  // namespace stickdash
