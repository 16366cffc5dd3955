#pragma once
// Everything a behaviour needs from the engine core.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
