#include "base/GEArrayStorage.h"

#include "base/GELog.h"
#include "base/GEObject.h"

#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

// Grows a pointer storage to twice its capacity; false (storage untouched) when that is impossible.
template <typename T> bool doubleStorage(T**& storage, unsigned int& capacity) {
    if (capacity > UINT_MAX / 2) {
        GELog("geArray: capacity %u cannot double", capacity);
        return false;
    }
    unsigned int newCapacity = capacity * 2;
    T** grown = static_cast<T**>(std::realloc(storage, sizeof(T*) * newCapacity));
    if (!grown) {
        GELog("geArray: out of memory growing to %u elements", newCapacity);
        return false;
    }
    std::memset(grown + capacity, 0, sizeof(T*) * (newCapacity - capacity));
    storage = grown;
    capacity = newCapacity;
    return true;
}

template <typename A> A* newArray(unsigned int capacity) {
    if (capacity == 0) {
        capacity = 1;
    }
    A* result = static_cast<A*>(std::malloc(sizeof(A)));
    if (!result) {
        return nullptr;
    }
    result->arr = static_cast<decltype(result->arr)>(std::calloc(capacity, sizeof(*result->arr)));
    if (!result->arr) {
        std::free(result);
        GELog("geArray: out of memory for %u elements", capacity);
        return nullptr;
    }
    result->num = 0;
    result->max = capacity;
    return result;
}

// First index of `value` in the array (pointer identity), or kInvalidIndex.
template <typename A, typename T> unsigned int indexIn(const A* array, T* value) {
    for (unsigned int i = 0; i < array->num; ++i) {
        if (array->arr[i] == value) {
            return i;
        }
    }
    return kInvalidIndex;
}

// Takes the element at `index` out, moving the later ones down; the slot freed at the end is cleared.
template <typename A> void closeGap(A* array, unsigned int index) {
    --array->num;
    unsigned int tail = array->num - index;
    if (tail > 0) {
        std::memmove(array->arr + index, array->arr + index + 1, sizeof(*array->arr) * tail);
    }
    array->arr[array->num] = nullptr;
}

} // namespace

geArray* geArrayNew(unsigned int capacity) {
    return newArray<geArray>(capacity);
}

void geArrayFree(geArray*& arr) {
    if (!arr) {
        return;
    }
    geArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void geArrayRemoveAllObjects(geArray* arr) {
    // One element at a time, taken out before its release, so a destructor that looks at the
    // array sees only what is still held.
    while (arr->num > 0) {
        GEObject* obj = arr->arr[--arr->num];
        arr->arr[arr->num] = nullptr;
        if (obj) {
            obj->release();
        }
    }
}

bool geArrayDoubleCapacity(geArray* arr) {
    return doubleStorage(arr->arr, arr->max);
}

bool geArrayEnsureExtraCapacity(geArray* arr, unsigned int extra) {
    if (extra > UINT_MAX - arr->num) {
        GELog("geArray: %u more elements do not fit", extra);
        return false;
    }
    while (arr->max < arr->num + extra) {
        if (!geArrayDoubleCapacity(arr)) {
            return false;
        }
    }
    return true;
}

unsigned int geArrayGetIndexOfObject(geArray* arr, GEObject* obj) {
    return indexIn(arr, obj);
}

bool geArrayContainsObject(geArray* arr, GEObject* obj) {
    return geArrayGetIndexOfObject(arr, obj) != kInvalidIndex;
}

void geArrayAppendObject(geArray* arr, GEObject* obj) {
    if (arr->num == arr->max && !geArrayDoubleCapacity(arr)) {
        return;
    }
    if (obj) {
        obj->retain();
    }
    arr->arr[arr->num++] = obj;
}

void geArrayAppendObjectWithResize(geArray* arr, GEObject* obj) {
    if (!geArrayEnsureExtraCapacity(arr, 1)) {
        return;
    }
    geArrayAppendObject(arr, obj);
}

void geArrayInsertObjectAtIndex(geArray* arr, GEObject* obj, unsigned int index) {
    if (index > arr->num) {
        GELog("geArray: insert at %u beyond count %u refused", index, arr->num);
        return;
    }
    if (!geArrayEnsureExtraCapacity(arr, 1)) {
        return;
    }
    unsigned int tail = arr->num - index;
    if (tail > 0) {
        std::memmove(arr->arr + index + 1, arr->arr + index, sizeof(GEObject*) * tail);
    }
    if (obj) {
        obj->retain();
    }
    arr->arr[index] = obj;
    ++arr->num;
}

void geArrayRemoveObjectAtIndex(geArray* arr, unsigned int index, bool releaseObj) {
    if (index >= arr->num) {
        GELog("geArray: remove at %u beyond count %u refused", index, arr->num);
        return;
    }
    GEObject* obj = arr->arr[index];
    closeGap(arr, index);
    // Released only after the gap is closed: a destructor that reaches back into the array finds
    // it consistent.
    if (releaseObj && obj) {
        obj->release();
    }
}

void geArrayRemoveObject(geArray* arr, GEObject* obj, bool releaseObj) {
    unsigned int index = geArrayGetIndexOfObject(arr, obj);
    if (index != kInvalidIndex) {
        geArrayRemoveObjectAtIndex(arr, index, releaseObj);
    }
}

geCArray* geCArrayNew(unsigned int capacity) {
    return newArray<geCArray>(capacity);
}

void geCArrayFree(geCArray* arr) {
    if (!arr) {
        return;
    }
    std::free(arr->arr);
    std::free(arr);
}

void geCArrayRemoveAllValues(geCArray* arr) {
    arr->num = 0;
}

bool geCArrayDoubleCapacity(geCArray* arr) {
    return doubleStorage(arr->arr, arr->max);
}

unsigned int geCArrayGetIndexOfValue(geCArray* arr, void* value) {
    return indexIn(arr, value);
}

bool geCArrayContainsValue(geCArray* arr, void* value) {
    return geCArrayGetIndexOfValue(arr, value) != kInvalidIndex;
}

void geCArrayAppendValueWithResize(geCArray* arr, void* value) {
    // The free slot left by the previous append is normally there; it is missing only when a
    // previous doubling failed.
    if (arr->num == arr->max && !geCArrayDoubleCapacity(arr)) {
        return;
    }
    arr->arr[arr->num++] = value;
    if (arr->num == arr->max) {
        geCArrayDoubleCapacity(arr);
    }
}

void geCArrayRemoveValue(geCArray* arr, void* value) {
    unsigned int index = geCArrayGetIndexOfValue(arr, value);
    if (index != kInvalidIndex) {
        closeGap(arr, index);
    }
}

} // namespace ge
