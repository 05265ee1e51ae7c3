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
#include "base/ScriptSupport.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "base/ktArray.h"
// Files, compressed resources and settings
#include "base/Base64.h"
#include "base/FileUtils.h"
#include "base/ZipUtils.h"
#include "platform/AtomicFile.h"
#include "platform/FileUtilsApple.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
