/*
 * Keeps entries in a uthash table whose elements carry their own keys, with one reference held per
 * value. Setting goes through the key-kind check, then the look-up, then storeElement; removing
 * one entry or all of them ends in removeElement. The look-ups depend on the kind that the check
 * recorded. Values are released last, when the table is already settled, because a value's
 * destructor can call back into the dictionary.
 */
#include "base/GEDictionary.h"

#include "base/GEArray.h"
#include "base/GEFileUtils.h"
#include "base/GEInteger.h"
#include "base/GELog.h"
#include "base/GEString.h"

#include <typeinfo>

namespace ge {

GEDictionary::GEDictionary() : m_pElements(nullptr), m_eDictType(kDictUnknown), m_eOldDictType(kDictUnknown) {}

GEDictionary::~GEDictionary() {
    removeAllObjects();
}

GEDictionary* GEDictionary::create() {
    return createAutoreleased<GEDictionary>();
}

GEDictionary* GEDictionary::createWithContentsOfFile(const char* path) {
    GEDictionary* result = createWithContentsOfFileThreadSafe(path);
    result->autorelease();
    return result;
}

GEDictionary* GEDictionary::createWithContentsOfFileThreadSafe(const char* path) {
    return GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile(path);
}

unsigned int GEDictionary::count() const {
    return HASH_COUNT(m_pElements);
}

GEArray* GEDictionary::allKeys() const {
    GEArray* keys = GEArray::createWithCapacity(count());
    for (GEDictElement* element = m_pElements; element; element = element->next()) {
        if (m_eDictType == kDictInt) {
            keys->addObject(GEInteger::create(element->m_nKey));
        } else {
            keys->addObject(GEString::create(element->m_sKey));
        }
    }
    return keys;
}

GEDictElement* GEDictionary::findElement(const std::string& key) const {
    // uthash compares only the length and bytes of keys, so without this test a string as long as
    // an int could match an integer key made of the same bytes.
    if (m_eDictType != kDictStr) {
        return nullptr;
    }
    GEDictElement* found = nullptr;
    HASH_FIND(hh, m_pElements, key.data(), key.size(), found);
    return found;
}

GEDictElement* GEDictionary::findElement(int key) const {
    if (m_eDictType != kDictInt) {
        return nullptr;
    }
    GEDictElement* found = nullptr;
    HASH_FIND(hh, m_pElements, &key, sizeof(key), found);
    return found;
}

GEObject* GEDictionary::objectForKey(const std::string& key) const {
    GEDictElement* element = findElement(key);
    return element ? element->m_pObject : nullptr;
}

GEObject* GEDictionary::objectForKey(int key) const {
    GEDictElement* element = findElement(key);
    return element ? element->m_pObject : nullptr;
}

GEString* GEDictionary::valueForKey(const std::string& key) {
    GEObject* value = objectForKey(key);
    if (GEString* string = dynamic_cast<GEString*>(value)) {
        return string;
    }
    if (value) {
        GELog("GEDictionary: value for key \"%s\" is a %s, not a string", key.c_str(), typeid(*value).name());
    }
    return GEString::create("");
}

bool GEDictionary::acceptKeyType(DictType type) {
    // Only a dictionary with entries is bound to its kind: once emptied, one that held string keys
    // takes an integer key, and m_eDictType follows while m_eOldDictType keeps the first kind.
    if (m_pElements && m_eDictType != type) {
        GELog("GEDictionary: %s key refused in a dictionary of %s keys", type == kDictStr ? "string" : "integer",
              type == kDictStr ? "integer" : "string");
        return false;
    }
    if (m_eOldDictType == kDictUnknown) {
        m_eOldDictType = type;
    }
    m_eDictType = type;
    return true;
}

void GEDictionary::storeElement(GEDictElement* old, GEDictElement* element) {
    // The old entry leaves first, since uthash does not check for a duplicate key when adding.
    // Adding then appends, which is what moves a replaced key to the end.
    if (old) {
        HASH_DEL(m_pElements, old);
    }
    if (m_eDictType == kDictStr) {
        // The table stores a pointer to the characters in m_sKey, not a copy, so an entry's key
        // must not change or move while it is linked.
        HASH_ADD_KEYPTR(hh, m_pElements, element->m_sKey.data(), element->m_sKey.size(), element);
    } else {
        HASH_ADD(hh, m_pElements, m_nKey, sizeof(element->m_nKey), element);
    }
    // The old value goes only once the dictionary is consistent again: its destructor may look here.
    if (old) {
        GEObject* oldValue = old->m_pObject;
        delete old;
        oldValue->release();
    }
}

void GEDictionary::setObject(GEObject* obj, const std::string& key) {
    if (!obj) {
        GELog("GEDictionary: null object for key \"%s\" refused", key.c_str());
        return;
    }
    if (!acceptKeyType(kDictStr)) {
        return;
    }
    GEDictElement* old = findElement(key);
    if (old && old->m_pObject == obj) {
        return;
    }
    // Retained before the old value goes: if the old value holds the last other reference to obj,
    // releasing it first would destroy the new value.
    obj->retain();
    storeElement(old, new GEDictElement(key, obj));
}

void GEDictionary::setObject(GEObject* obj, int key) {
    if (!obj) {
        GELog("GEDictionary: null object for key %d refused", key);
        return;
    }
    if (!acceptKeyType(kDictInt)) {
        return;
    }
    GEDictElement* old = findElement(key);
    if (old && old->m_pObject == obj) {
        return;
    }
    obj->retain();
    storeElement(old, new GEDictElement(key, obj));
}

void GEDictionary::removeElement(GEDictElement* element) {
    // Unlinked and deleted before the value is released, so a destructor that looks up the key no
    // longer finds the entry.
    HASH_DEL(m_pElements, element);
    GEObject* value = element->m_pObject;
    delete element;
    value->release();
}

void GEDictionary::removeObjectForKey(const std::string& key) {
    if (GEDictElement* element = findElement(key)) {
        removeElement(element);
    }
}

void GEDictionary::removeObjectForKey(int key) {
    if (GEDictElement* element = findElement(key)) {
        removeElement(element);
    }
}

void GEDictionary::removeAllObjects() {
    // Starts again from the head each time instead of keeping a next pointer, which a destructor
    // that changes the dictionary could leave dangling.
    while (m_pElements) {
        removeElement(m_pElements);
    }
}

GEObject* GEDictionary::copyWithZone(GEZone* zone) {
    GEDictionary* result = nullptr;
    // A target supplied by the zone is filled in place: its present entries stay unless a copied
    // key replaces them.
    if (zone && zone->m_pCopyObject) {
        result = dynamic_cast<GEDictionary*>(zone->m_pCopyObject);
        if (!result) {
            GELog("GEDictionary: copy target is not a dictionary");
            return nullptr;
        }
    } else {
        result = new GEDictionary();
    }
    for (GEDictElement* element = m_pElements; element; element = element->next()) {
        GEObject* valueCopy = element->m_pObject->copy();
        if (!valueCopy) {
            GELog("GEDictionary: value of a %s cannot be copied; left out of the copy",
                  typeid(*element->m_pObject).name());
            continue;
        }
        if (m_eDictType == kDictInt) {
            result->setObject(valueCopy, element->m_nKey);
        } else {
            result->setObject(valueCopy, element->m_sKey);
        }
        // The copy arrives with one reference and setObject adds another; giving the first back
        // leaves the result as its owner.
        valueCopy->release();
    }
    return result;
}

} // namespace ge
