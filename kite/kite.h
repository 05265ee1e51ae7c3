// The one header an application of the engine includes.
#pragma once

// Runtime core
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
#include "base/Vector.h"
#include "base/ktArray.h"

// Platform
#include "platform/GL.h"
