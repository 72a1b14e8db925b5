#pragma once
// Plain growable arrays: geArray, the storage under GEArray, holds GEObjects and owns one reference to
// each element; geCArray, its twin for plain pointers, owns nothing but its storage. Neither is a
// GEObject: create them with geArrayNew / geCArrayNew and free them with the matching Free.

#include <climits>

namespace ge {

class GEObject;

// Returned by the index look-ups when the element is absent.
constexpr unsigned int kInvalidIndex = UINT_MAX;

struct geArray {
    unsigned int num;
    unsigned int max; // never 0
    GEObject** arr;
};

struct geCArray {
    unsigned int num;
    unsigned int max; // never 0
    void** arr;
};

// An empty array; a capacity of 0 becomes 1. Null only when memory runs out.
geArray* geArrayNew(unsigned int capacity);
// Releases every element, frees the array and sets `arr` to null; a null array is ignored.
void geArrayFree(geArray*& arr);
// Releases the elements from the last to the first; the capacity stays.
void geArrayRemoveAllObjects(geArray* arr);
// False (array unchanged) when the capacity cannot grow.
bool geArrayDoubleCapacity(geArray* arr);
// Doubles the capacity until `extra` more elements fit; false when it cannot.
bool geArrayEnsureExtraCapacity(geArray* arr, unsigned int extra);
// First index holding `obj` (pointer identity), or kInvalidIndex.
unsigned int geArrayGetIndexOfObject(geArray* arr, GEObject* obj);
bool geArrayContainsObject(geArray* arr, GEObject* obj);
// Retains and appends. The caller normally ensures room first; a full array still grows.
void geArrayAppendObject(geArray* arr, GEObject* obj);
void geArrayAppendObjectWithResize(geArray* arr, GEObject* obj);
// Retains and stores `obj` at `index`, moving the tail up; `index` may equal the count (append).
// An index beyond the count is refused and logged.
void geArrayInsertObjectAtIndex(geArray* arr, GEObject* obj, unsigned int index);
// Closes the gap, then releases the element when `releaseObj` is true. Out-of-range indexes are
// refused and logged.
void geArrayRemoveObjectAtIndex(geArray* arr, unsigned int index, bool releaseObj = true);
// Removes the first occurrence only; nothing when absent.
void geArrayRemoveObject(geArray* arr, GEObject* obj, bool releaseObj = true);

geCArray* geCArrayNew(unsigned int capacity);
// Frees the storage and the array; a null array is ignored.
void geCArrayFree(geCArray* arr);
void geCArrayRemoveAllValues(geCArray* arr);
bool geCArrayDoubleCapacity(geCArray* arr);
unsigned int geCArrayGetIndexOfValue(geCArray* arr, void* value);
bool geCArrayContainsValue(geCArray* arr, void* value);
// Stores the value, then doubles the capacity once the array is full, so a free slot always follows.
void geCArrayAppendValueWithResize(geCArray* arr, void* value);
// Removes the first occurrence; later values move down.
void geCArrayRemoveValue(geCArray* arr, void* value);

} // namespace ge
