// Engine-wide helper macros: assertions for programmer errors and the
// reference-counting shorthands used by every class that owns objects.
#pragma once

#include <cassert>
#include <cstdlib>  // free, for KT_SAFE_FREE

// Programmer errors (a broken invariant a caller must never cause) assert in
// debug builds; recoverable faults are reported by return values and a log line.
#define KT_ASSERT(cond, msg) assert((cond) && (msg))

#define KT_SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while (0)
#define KT_SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while (0)
#define KT_SAFE_FREE(p) do { if (p) { free(p); (p) = nullptr; } } while (0)
#define KT_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
#define KT_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define KT_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)

#define KT_UNUSED_PARAM(x) (void)(x)
