/*
 * Implements the ktArray functions over a malloc'd block of Ref pointers. ktArrayNew allocates the
 * struct and a zeroed slot block, and appends grow that block by doubling. The removal functions
 * take objects out before releasing them, so any destructor a release runs sees a consistent
 * array.
 */
#include "base/ktArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/Ref.h"

namespace kite {

ktArray* ktArrayNew(int64_t capacity) {
    KT_ASSERT(capacity >= 0, "ktArrayNew: negative capacity");
    if (capacity == 0) capacity = 7;
    auto* arr = static_cast<ktArray*>(std::malloc(sizeof(ktArray)));
    if (!arr) {
        log("ktArrayNew: out of memory");
        return nullptr;
    }
    arr->num = 0;
    arr->max = capacity;
    // calloc starts every slot as null.
    arr->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!arr->arr) {
        log("ktArrayNew: out of memory for %lld slots", static_cast<long long>(capacity));
        std::free(arr);
        return nullptr;
    }
    return arr;
}

// Taking the pointer by reference lets it null the caller's variable; a null array is ignored.
void ktArrayFree(ktArray*& arr) {
    if (!arr) return;
    ktArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

// Objects are released from the last slot to the first.
void ktArrayRemoveAllObjects(ktArray* arr) {
    // The count is lowered before each release, so a release that looks at the
    // array sees a consistent state.
    while (arr->num > 0) {
        arr->num -= 1;
        arr->arr[arr->num]->release();
    }
}

void ktArrayDoubleCapacity(ktArray* arr) {
    // Doubling goes 7, 14, 28 and so on; a max of 0 restarts at 7.
    int64_t newMax = arr->max > 0 ? arr->max * 2 : 7;
    auto* grown = static_cast<Ref**>(std::realloc(arr->arr, static_cast<size_t>(newMax) * sizeof(Ref*)));
    // On failure the array keeps its old block and max, which callers detect by max being
    // unchanged.
    if (!grown) {
        log("ktArrayDoubleCapacity: out of memory growing to %lld slots", static_cast<long long>(newMax));
        return;
    }
    arr->max = newMax;
    arr->arr = grown;
}

void ktArrayEnsureExtraCapacity(ktArray* arr, int64_t extra) {
    // Doubles until the extra slots fit: num 10, max 14, extra 10 grows to 28.
    while (arr->max < arr->num + extra) {
        int64_t before = arr->max;
        ktArrayDoubleCapacity(arr);
        if (arr->max == before) return; // out of memory, already logged
    }
}

int64_t ktArrayGetIndexOfObject(ktArray* arr, Ref* object) {
    for (int64_t i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == object) return i;
    }
    return -1;
}

bool ktArrayContainsObject(ktArray* arr, Ref* object) {
    return ktArrayGetIndexOfObject(arr, object) != -1;
}

void ktArrayAppendObject(ktArray* arr, Ref* object) {
    // When growth fails, the object is neither retained nor stored.
    if (arr->num == arr->max) {
        ktArrayDoubleCapacity(arr);
        if (arr->num == arr->max) return; // out of memory, already logged
    }
    object->retain();
    arr->arr[arr->num] = object;
    arr->num += 1;
}

void ktArrayRemoveObjectAtIndex(ktArray* arr, int64_t index, bool releaseObj) {
    KT_ASSERT(index >= 0 && index < arr->num, "ktArrayRemoveObjectAtIndex: index out of range");
    // Close the gap before releasing, as ktArrayRemoveAllObjects does: the
    // release may run a destructor that looks at or changes this array.
    Ref* removed = arr->arr[index];
    // With num 5 and index 1, num becomes 4 and the 3 pointers in slots 2..4 move down to slots
    // 1..3.
    arr->num -= 1;
    int64_t remaining = arr->num - index;
    if (remaining >= 1) {
        std::memmove(&arr->arr[index], &arr->arr[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
    }
    if (releaseObj && removed) {
        removed->release();
    }
}

} // namespace kite
