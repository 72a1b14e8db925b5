/*
 * Holds the engine's one shared cache behind a file-level pointer, made on first request, and
 * passes storing and lookup by name on to a dictionary that init creates. Without that dictionary
 * a lookup gives null and an add is logged and dropped.
 */
#include "nodes/GEAnimationCache.h"

#include "base/GEDictionary.h"
#include "base/GELog.h"
#include "nodes/GEAnimation.h"

namespace ge {

namespace {

GEAnimationCache* s_sharedAnimationCache = nullptr;

} // namespace

GEAnimationCache::GEAnimationCache() = default;

GEAnimationCache::~GEAnimationCache() {
    if (m_animations) {
        m_animations->release();
    }
}

GEAnimationCache* GEAnimationCache::sharedAnimationCache() {
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new GEAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

void GEAnimationCache::purgeSharedAnimationCache() {
    if (s_sharedAnimationCache) {
        // The pointer is cleared before the release, so a sharedAnimationCache call made while the
        // old cache is being destroyed makes a new one instead of returning the dying one.
        GEAnimationCache* cache = s_sharedAnimationCache;
        s_sharedAnimationCache = nullptr;
        cache->release();
    }
}

bool GEAnimationCache::init() {
    // A repeated init keeps the existing dictionary and its entries.
    if (!m_animations) {
        m_animations = new GEDictionary();
    }
    return true;
}

void GEAnimationCache::addAnimation(GEAnimation* animation, const std::string& name) {
    if (!m_animations || !animation) {
        GELog("GEAnimationCache::addAnimation: %s for %s", m_animations ? "no animation" : "cache not initialised",
              name.c_str());
        return;
    }
    m_animations->setObject(animation, name);
}

GEAnimation* GEAnimationCache::animationByName(const std::string& name) const {
    return m_animations ? static_cast<GEAnimation*>(m_animations->objectForKey(name)) : nullptr;
}

} // namespace ge
