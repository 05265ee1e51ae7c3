// The one header an application of the engine includes.
#pragma once

// Runtime core
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/Timer.h"
#include "base/Vector.h"
#include "base/ktArray.h"
