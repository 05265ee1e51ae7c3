// The one header an application of the engine includes.
#pragma once

// Runtime core
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "base/ktArray.h"

// Math value types
#include "base/math/AffineTransform.h"
#include "base/math/Geometry.h"
#include "base/math/Mat4.h"
#include "base/math/MathBase.h"
#include "base/math/Quaternion.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"
#include "base/math/Vec4.h"
