#pragma once
// GEObject: the reference-counted base of every engine object, with a process-wide unique id.
// An object starts with one reference owned by its creator; release() at zero deletes it, and
// autorelease() hands that reference to the current autorelease pool, which gives it back at the
// end of the frame. Copies go through copyWithZone and belong to the caller (count 1).

#include <utility>

namespace ge {

class GEObject;
class GENode;

// The object a copy is being made into: a derived class's copyWithZone creates the copy, puts it in
// a zone and lets each base class fill its own fields into it.
class GEZone {
public:
    explicit GEZone(GEObject* copyObject = nullptr) : m_pCopyObject(copyObject) {}

    GEObject* m_pCopyObject;
};

// Something that can be copied. The copy has a reference count of 1 and belongs to the caller.
class GECopying {
public:
    // Null here: the class cannot be copied.
    virtual GEObject* copyWithZone(GEZone* zone);
    virtual ~GECopying() = default;
};

// The constructors and the destructor are inline: value classes (points, sizes, rectangles) derive
// from GEObject, and their temporaries are made and dropped on every frame's hot paths.
class GEObject : public GECopying {
public:
    GEObject() : m_uID(++s_lastObjectID), m_uReference(1), m_uAutoReleaseCount(0) {}
    ~GEObject() override {
        // Deleted while still standing in a pool: the entries are taken out, so that the pool never
        // releases freed memory.
        if (m_uAutoReleaseCount > 0) {
            leavePools();
        }
    }

    // Builds a process-wide constant (the zero geometry values): id 0, outside the counter, so
    // constants made during static initialisation leave the first id of the process at 1.
    struct ConstantTag {};
    explicit GEObject(ConstantTag) : m_uID(0), m_uReference(1), m_uAutoReleaseCount(0) {}

    // Frees the object when the count reaches 0. Releasing more often than the object was retained
    // (plus once for its creation) is a caller error.
    void release();
    void retain() { ++m_uReference; }
    // Hands the caller's reference to the current pool; the count itself does not change.
    GEObject* autorelease();
    // copyWithZone(nullptr).
    GEObject* copy();

    unsigned int retainCount() const { return m_uReference; }
    // The unique id; the first object of the process has id 1, and ids are never reused.
    unsigned int getID() const { return m_uID; }
    // How many times the object currently stands in an autorelease pool.
    unsigned int getAutoreleaseCount() const { return m_uAutoReleaseCount; }

    // Identity, not value: true only when `other` is this very object.
    virtual bool isEqual(const GEObject* other) const;
    // Called once per frame by the scheduler on every target scheduled for per-frame updates.
    virtual void update(float dt);

protected:
    // A copy is a new object: a fresh id and one reference. Assignment copies no header field, so the
    // target keeps its id and counts (value classes derived from GEObject rely on both).
    GEObject(const GEObject&) : GECopying(), m_uID(++s_lastObjectID), m_uReference(1), m_uAutoReleaseCount(0) {}
    GEObject& operator=(const GEObject&) { return *this; }

private:
    friend class GEAutoreleasePool;

    void leavePools();

    // Process-wide id counter; the first id handed out is 1. Main thread only.
    static inline unsigned int s_lastObjectID = 0;

    unsigned int m_uID;
    unsigned int m_uReference;
    unsigned int m_uAutoReleaseCount;
};

// Points `slot` at `object`, retaining it and releasing what the slot held.
template <class T> void retainInto(T*& slot, T* object) {
    if (object) {
        object->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = object;
}

// Releases what `slot` holds and clears it.
template <class T> void releaseSlot(T*& slot) {
    if (slot) {
        slot->release();
        slot = nullptr;
    }
}

// The end of a create function: the new object autoreleased when its init succeeded, else released
// and null.
template <class T> T* finishCreate(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The create function of a class with no init step: a new T(args...), autoreleased.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    return finishCreate(new T(std::forward<Args>(args)...), true);
}

// Member-function callbacks of engine objects.
typedef void (GEObject::*SEL_SCHEDULE)(float);
typedef void (GEObject::*SEL_CallFunc)();
typedef void (GEObject::*SEL_CallFuncN)(GENode*);
typedef void (GEObject::*SEL_CallFuncND)(GENode*, void*);
typedef void (GEObject::*SEL_CallFuncO)(GEObject*);
typedef void (GEObject::*SEL_MenuHandler)(GEObject*);

} // namespace ge
