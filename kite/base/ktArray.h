// kite::ktArray: a minimal growable array of reference-counted objects handled
// through free functions. The scheduler keeps each target's timers in one and
// the action manager each target's actions; both index it directly and remove
// by position while iterating.
//
// Ownership: append retains, removal with the release flag releases (without
// it the reference passes to the caller), free releases everything left.
// Lookups compare pointers. The slots (arr) move when the array grows, so
// keep no pointer into them across an append. Main thread only.
#pragma once

#include <cstdint>

namespace kite {

class Ref;

struct ktArray {
    int64_t num;  // objects in use: arr[0 .. num-1]
    int64_t max;  // slots allocated
    Ref** arr;
};

// capacity 0 gives 7. Returns null only when memory runs out.
ktArray* ktArrayNew(int64_t capacity);
// Releases every object (last first), frees the array and nulls the pointer.
void ktArrayFree(ktArray*& arr);
void ktArrayRemoveAllObjects(ktArray* arr);
void ktArrayDoubleCapacity(ktArray* arr);
void ktArrayEnsureExtraCapacity(ktArray* arr, int64_t extra);
// First index holding that very pointer, or -1.
int64_t ktArrayGetIndexOfObject(ktArray* arr, Ref* object);
bool ktArrayContainsObject(ktArray* arr, Ref* object);
// Retains and appends; doubles the capacity first when the array is full.
void ktArrayAppendObject(ktArray* arr, Ref* object);
// Removes the slot at index, keeping the order of the remaining objects, and
// then releases its object when releaseObj is set (so a destructor run by
// that release sees the array without it).
void ktArrayRemoveObjectAtIndex(ktArray* arr, int64_t index, bool releaseObj = true);

} // namespace kite
