// The one header an application of the engine includes.
#pragma once

// Runtime core
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Dictionary.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Map.h"
#include "base/ObjectFactory.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/StringUtils.h"
#include "base/Timer.h"
#include "base/Types.h"
#include "base/Utils.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "base/ktArray.h"
#include "base/math/AffineTransform.h"
#include "base/math/Geometry.h"
#include "base/math/Mat4.h"
#include "base/math/MathBase.h"
#include "base/math/Quaternion.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"
#include "base/math/Vec4.h"

// Platform layer
#include "platform/GL.h"

// Actions and components
#include "2d/Action.h"
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Component.h"
#include "2d/ComponentContainer.h"

// Scene graph
#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"

// Events
#include "base/Event.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListener.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "base/Touch.h"

// Director and platform
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/KTES2Renderer.h"

// Renderer: GPU configuration, GL state cache, shader programs and their state
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
