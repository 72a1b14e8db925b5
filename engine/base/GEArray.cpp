/*
 * Wraps the plain geArray storage in a reference-counted object, adding null and range checks with
 * log messages. The constructor allocates the storage, and the init methods swap it for a fresh
 * one, so an array can be used with or without an init call. Adding takes a reference and removing
 * gives it back, and the copy and replace code below depends on that balance. copyWithZone()
 * builds deep copies that the caller owns; createWithArray() hands such a copy to the autorelease
 * pool.
 */
#include "base/GEArray.h"

#include "base/GELog.h"

#include <typeinfo>

namespace ge {

GEArray::GEArray() : m_pData(geArrayNew(1)) {}

GEArray::~GEArray() {
    geArrayFree(m_pData);
}

GEArray* GEArray::create() {
    return createAutoreleased<GEArray>();
}

GEArray* GEArray::createWithCapacity(unsigned int capacity) {
    GEArray* array = new GEArray();
    return finishCreate(array, array->initWithCapacity(capacity));
}

GEArray* GEArray::createWithObjects(std::initializer_list<GEObject*> objects) {
    // The size is tested first because an empty list has no first element to read. The loop below
    // stops at the first null, so {a, b, null, c} gives an array of a and b.
    if (objects.size() == 0 || *objects.begin() == nullptr) {
        return nullptr;
    }
    GEArray* array = create();
    for (GEObject* obj : objects) {
        if (!obj) {
            break;
        }
        array->addObject(obj);
    }
    return array;
}

GEArray* GEArray::createWithArray(GEArray* other) {
    if (!other) {
        return nullptr;
    }
    GEObject* copied = other->copy();
    if (copied) {
        copied->autorelease();
    }
    return static_cast<GEArray*>(copied);
}

// Both init methods end up here. The new storage is in place before the old one is freed, because
// freeing releases elements, and a destructor that runs then and looks at this array must find
// valid, empty storage.
void GEArray::resetStorage(unsigned int capacity) {
    geArray* fresh = geArrayNew(capacity);
    if (!fresh) {
        // Out of memory: keep the old storage, emptied.
        geArrayRemoveAllObjects(m_pData);
        return;
    }
    geArray* old = m_pData;
    m_pData = fresh;
    geArrayFree(old);
}

bool GEArray::init() {
    resetStorage(1);
    return true;
}

bool GEArray::initWithCapacity(unsigned int capacity) {
    resetStorage(capacity);
    return true;
}

GEObject* GEArray::objectAtIndex(unsigned int index) const {
    // The index is unsigned, so a negative value passed in wraps to a huge one and is refused here
    // as well.
    if (index >= m_pData->num) {
        GELog("GEArray: index %u beyond count %u", index, m_pData->num);
        return nullptr;
    }
    return m_pData->arr[index];
}

GEObject* GEArray::lastObject() const {
    // The count is tested first, since 0 - 1 would wrap to the largest unsigned value.
    return m_pData->num > 0 ? m_pData->arr[m_pData->num - 1] : nullptr;
}

unsigned int GEArray::indexOfObject(GEObject* obj) const {
    return geArrayGetIndexOfObject(m_pData, obj);
}

bool GEArray::containsObject(GEObject* obj) const {
    return geArrayContainsObject(m_pData, obj);
}

void GEArray::addObject(GEObject* obj) {
    if (!obj) {
        GELog("GEArray: null object not added");
        return;
    }
    geArrayAppendObjectWithResize(m_pData, obj);
}

void GEArray::insertObject(GEObject* obj, unsigned int index) {
    if (!obj) {
        GELog("GEArray: null object not inserted");
        return;
    }
    geArrayInsertObjectAtIndex(m_pData, obj, index);
}

// With releaseObj false the array's reference is not given back, so whoever removes the object has
// to account for it.
void GEArray::removeObject(GEObject* obj, bool releaseObj) {
    geArrayRemoveObject(m_pData, obj, releaseObj);
}

void GEArray::removeObjectAtIndex(unsigned int index, bool releaseObj) {
    geArrayRemoveObjectAtIndex(m_pData, index, releaseObj);
}

void GEArray::removeAllObjects() {
    geArrayRemoveAllObjects(m_pData);
}

void GEArray::replaceObjectAtIndex(unsigned int index, GEObject* obj, bool) {
    // Unlike insertObject(), an index equal to the count is refused: there is no element to
    // replace.
    if (!obj || index >= m_pData->num) {
        GELog("GEArray: replace at %u (count %u) refused", index, m_pData->num);
        return;
    }
    // Inserting before removing pushes the old element one place up: replacing index 1 of [a, b,
    // c] by x gives [a, x, b, c], then index 2 goes. It also takes the new reference first, so
    // replacing an element by itself cannot destroy it.
    geArrayInsertObjectAtIndex(m_pData, obj, index);
    geArrayRemoveObjectAtIndex(m_pData, index + 1, true);
}

GEObject* GEArray::copyWithZone(GEZone* zone) {
    GEArray* result = nullptr;
    // A zone may bring its own target object, which is then filled instead of a new array;
    // whatever the target held is dropped by initWithCapacity() below.
    if (zone && zone->m_pCopyObject) {
        result = dynamic_cast<GEArray*>(zone->m_pCopyObject);
        if (!result) {
            GELog("GEArray: copy target is not an array");
            return nullptr;
        }
    } else {
        result = new GEArray();
    }
    result->initWithCapacity(m_pData->num > 0 ? m_pData->num : 1);
    for (unsigned int i = 0; i < m_pData->num; ++i) {
        GEObject* element = m_pData->arr[i];
        GEObject* elementCopy = element ? element->copy() : nullptr;
        if (!elementCopy) {
            GELog("GEArray: element %u (%s) cannot be copied; left out of the copy", i,
                  element ? typeid(*element).name() : "null");
            // Skipping closes the gap, so if b fails in [a, b, c] the copy is [a, c] and later
            // indices no longer match the source.
            continue;
        }
        result->addObject(elementCopy);
        // copy() returned one reference and addObject() took another; giving up the first leaves
        // the new array as the holder.
        elementCopy->release();
    }
    return result;
}

} // namespace ge
