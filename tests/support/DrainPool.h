// Empties the current autorelease pool: what create functions handed to it
// and nobody retained is destroyed now. Tests call it to check who still
// holds an object, and fixtures to leave nothing for the next test.
#pragma once

#include "base/AutoreleasePool.h"

namespace kitetest {

inline void drainPool() { kite::PoolManager::getInstance()->getCurrentPool()->clear(); }

} // namespace kitetest
