#pragma once
// The autorelease pools and their stack. A pool owns one reference per autorelease of an object and
// gives them all back when it is cleared (at the end of every frame, through GEPoolManager::pop).
// GEPoolManager is the single owner of the pool stack; it is created on first use and destroyed by
// purgePoolManager. Main thread only.

#include "base/GEObject.h"

namespace ge {

class GEArray;

class GEAutoreleasePool : public GEObject {
public:
    GEAutoreleasePool();
    // Clears what is left, then frees the managed array.
    ~GEAutoreleasePool() override;
    GEAutoreleasePool(const GEAutoreleasePool&) = delete;
    GEAutoreleasePool& operator=(const GEAutoreleasePool&) = delete;

    // Takes over the caller's reference to `obj` and raises its autorelease count.
    void addObject(GEObject* obj);
    // Takes `obj`'s entries out without releasing them (at most its autorelease count of them);
    // only an object's destructor calls this. Returns how many entries were taken out.
    unsigned int removeObject(GEObject* obj);
    // Gives back every reference, last autoreleased first: each entry is taken out of the pool and
    // its object's autorelease count lowered before the object is released, so a destructor that
    // runs meanwhile never finds itself in the pool. Objects autoreleased while the pool is being
    // cleared are released in the same clear.
    void clear();

    // Number of entries (an object autoreleased twice stands twice).
    unsigned int count() const;
    bool containsObject(GEObject* obj) const;

private:
    GEArray* m_pManagedObjectArray;
};

class GEPoolManager {
public:
    static GEPoolManager* sharedPoolManager();
    // Clears every pool, deletes the manager; the next sharedPoolManager makes a new one.
    static void purgePoolManager();

    GEPoolManager(const GEPoolManager&) = delete;
    GEPoolManager& operator=(const GEPoolManager&) = delete;

    // A new empty pool becomes the current one.
    void push();
    // Clears the current pool; when more than one pool is stacked, also drops it and makes the one
    // below current. The bottom pool is never dropped. Nothing when there is no pool.
    void pop();
    // Into the current pool; the first pool is pushed on demand.
    void addObject(GEObject* obj);
    // Takes `obj`'s entries out of every stacked pool (it may stand in a pool below the current one).
    void removeObject(GEObject* obj);

    GEAutoreleasePool* getCurrentPool() const { return m_pCurReleasePool; }
    unsigned int getPoolCount() const;

private:
    GEPoolManager();
    ~GEPoolManager();

    GEArray* m_pReleasePoolStack;
    GEAutoreleasePool* m_pCurReleasePool;
};

} // namespace ge
