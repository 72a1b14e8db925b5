#pragma once
// GEDictionary: the engine's hash map from string or integer keys to GEObjects, walked in insertion
// order (uthash). It holds one reference to every value; replacing a value moves its key to the end of
// the order. One dictionary holds keys of one kind. create() returns an autoreleased dictionary;
// copy() makes a deep copy that belongs to the caller.

#include "base/GEObject.h"

#include <string>
#include <uthash.h>

namespace ge {

class GEArray;
class GEString;

// One entry: a string or an integer key and its value. Walk the entries with
// GEDictionary::firstElement() and next(); the dictionary must not change during such a walk.
class GEDictElement {
public:
    GEDictElement(const GEDictElement&) = delete;
    GEDictElement& operator=(const GEDictElement&) = delete;

    const std::string& getStrKey() const { return m_sKey; }
    int getIntKey() const { return m_nKey; }
    GEObject* getObject() const { return m_pObject; }
    // The next entry in insertion order, or null.
    GEDictElement* next() const { return static_cast<GEDictElement*>(hh.next); }

private:
    friend class GEDictionary;

    GEDictElement(const std::string& key, GEObject* obj) : m_sKey(key), m_nKey(0), m_pObject(obj) {}
    GEDictElement(int key, GEObject* obj) : m_nKey(key), m_pObject(obj) {}

    std::string m_sKey; // the whole key, however long
    int m_nKey;
    GEObject* m_pObject;
    UT_hash_handle hh;
};

class GEDictionary : public GEObject {
public:
    enum DictType { kDictUnknown = 0, kDictStr = 1, kDictInt = 2 };

    GEDictionary();
    // Releases every value.
    ~GEDictionary() override;
    GEDictionary(const GEDictionary&) = delete;
    GEDictionary& operator=(const GEDictionary&) = delete;

    static GEDictionary* create();
    // The property list at `path` read into a dictionary (GEFileUtils::dictionaryWithContentsOfFile),
    // autoreleased; empty when the file cannot be read.
    static GEDictionary* createWithContentsOfFile(const char* path);
    // The same, not autoreleased: the caller owns the one reference and releases it.
    static GEDictionary* createWithContentsOfFileThreadSafe(const char* path);

    unsigned int count() const;
    // Every key in insertion order, as GEString (string keys) or GEInteger (integer keys); autoreleased.
    GEArray* allKeys() const;
    // The first entry in insertion order, or null when empty.
    GEDictElement* firstElement() const { return m_pElements; }

    // The value, or null when absent (or when the dictionary holds the other kind of key).
    GEObject* objectForKey(const std::string& key) const;
    GEObject* objectForKey(int key) const;
    // The value as a string; an absent key, or a value that is not a GEString, gives a new empty
    // autoreleased string, never null.
    GEString* valueForKey(const std::string& key);

    // Retains `obj` under `key`. The same object again changes nothing; another object replaces the
    // old value (released) and moves the key to the end of the order. A null object, or a key of the
    // other kind while the dictionary holds entries, is refused and logged.
    void setObject(GEObject* obj, const std::string& key);
    void setObject(GEObject* obj, int key);

    // Removes the entry and releases its value; nothing when absent.
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(int key);
    // Removes every entry in insertion order, releasing each value.
    void removeAllObjects();

    // A deep copy: every value copied under the same key, in the same order. A value that cannot be
    // copied is left out and logged.
    GEObject* copyWithZone(GEZone* zone) override;

    DictType getDictType() const { return m_eDictType; }

private:
    bool acceptKeyType(DictType type);
    GEDictElement* findElement(const std::string& key) const;
    GEDictElement* findElement(int key) const;
    // Puts the new entry in place of `old` (or appends it), then releases the old value.
    void storeElement(GEDictElement* old, GEDictElement* element);
    void removeElement(GEDictElement* element);

    GEDictElement* m_pElements;
    DictType m_eDictType;
    DictType m_eOldDictType; // the first kind of key ever used
};

} // namespace ge
