/*
 * Implements deferred release: an autoreleased object trades its caller's reference for an entry
 * in the current pool, and clearing that pool pays the entry back with one release. The pools
 * stand in a retained array whose last element is the current one. An object's own autorelease
 * count tells a removal how many entries to look for across the stacked pools.
 */
#include "base/GEAutoreleasePool.h"

#include "base/GEArray.h"

namespace ge {

namespace {

GEPoolManager* s_pPoolManager = nullptr;

} // namespace

GEAutoreleasePool::GEAutoreleasePool() : m_pManagedObjectArray(new GEArray()) {}

GEAutoreleasePool::~GEAutoreleasePool() {
    clear();
    m_pManagedObjectArray->release();
}

void GEAutoreleasePool::addObject(GEObject* obj) {
    if (!obj) {
        return;
    }
    // The array retains before the release below; in the other order an object whose only
    // reference is the caller's would be destroyed before it is stored.
    m_pManagedObjectArray->addObject(obj);
    ++obj->m_uAutoReleaseCount;
    obj->release();
}

unsigned int GEAutoreleasePool::removeObject(GEObject* obj) {
    unsigned int removed = 0;
    // The count covers entries in other pools too, so the search can run out here before this
    // limit is reached.
    for (unsigned int i = 0; i < obj->m_uAutoReleaseCount; ++i) {
        unsigned int index = m_pManagedObjectArray->indexOfObject(obj);
        if (index == kInvalidIndex) {
            break;
        }
        m_pManagedObjectArray->removeObjectAtIndex(index, false);
        ++removed;
    }
    return removed;
}

void GEAutoreleasePool::clear() {
    while (m_pManagedObjectArray->count() > 0) {
        unsigned int last = m_pManagedObjectArray->count() - 1;
        GEObject* obj = m_pManagedObjectArray->objectAtIndex(last);
        // The entry's reference passes from the array to this function, which gives it back.
        m_pManagedObjectArray->removeObjectAtIndex(last, false);
        if (obj->m_uAutoReleaseCount > 0) {
            --obj->m_uAutoReleaseCount;
        }
        obj->release();
    }
}

unsigned int GEAutoreleasePool::count() const {
    return m_pManagedObjectArray->count();
}

bool GEAutoreleasePool::containsObject(GEObject* obj) const {
    return m_pManagedObjectArray->containsObject(obj);
}

GEPoolManager* GEPoolManager::sharedPoolManager() {
    if (!s_pPoolManager) {
        s_pPoolManager = new GEPoolManager();
    }
    return s_pPoolManager;
}

void GEPoolManager::purgePoolManager() {
    // The instance stays reachable while it is destroyed: objects freed by the last clears still
    // take their entries out of it.
    delete s_pPoolManager;
    s_pPoolManager = nullptr;
}

GEPoolManager::GEPoolManager() : m_pReleasePoolStack(new GEArray()), m_pCurReleasePool(nullptr) {}

GEPoolManager::~GEPoolManager() {
    // Bottom to top, with the current pool still set: what a destructor autoreleases meanwhile
    // lands in the top pool, which is cleared last.
    for (unsigned int i = 0; i < m_pReleasePoolStack->count(); ++i) {
        static_cast<GEAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(i))->clear();
    }
    m_pCurReleasePool = nullptr;
    m_pReleasePoolStack->release();
}

void GEPoolManager::push() {
    GEAutoreleasePool* pool = new GEAutoreleasePool();
    m_pCurReleasePool = pool;
    m_pReleasePoolStack->addObject(pool);
    // Leaves the stack as the pool's owner; m_pCurReleasePool merely points at it.
    pool->release();
}

void GEPoolManager::pop() {
    if (!m_pCurReleasePool) {
        return;
    }
    m_pCurReleasePool->clear();
    if (m_pReleasePoolStack->count() > 1) {
        m_pReleasePoolStack->removeObject(m_pCurReleasePool);
        m_pCurReleasePool = static_cast<GEAutoreleasePool*>(m_pReleasePoolStack->lastObject());
    }
}

void GEPoolManager::addObject(GEObject* obj) {
    if (!m_pCurReleasePool) {
        push();
    }
    m_pCurReleasePool->addObject(obj);
}

void GEPoolManager::removeObject(GEObject* obj) {
    unsigned int left = obj->getAutoreleaseCount();
    // With a count of 3 and 2 entries in the top pool, left drops to 1 and the search goes on one
    // pool down; at 0 the lower pools are skipped.
    for (unsigned int i = m_pReleasePoolStack->count(); i > 0 && left > 0; --i) {
        auto* pool = static_cast<GEAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(i - 1));
        unsigned int removed = pool->removeObject(obj);
        left = removed < left ? left - removed : 0;
    }
}

unsigned int GEPoolManager::getPoolCount() const {
    return m_pReleasePoolStack->count();
}

} // namespace ge
