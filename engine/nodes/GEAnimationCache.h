#pragma once
// GEAnimationCache keeps animations by name. The engine's shared instance lives from the first
// sharedAnimationCache until purgeSharedAnimationCache (the director's purge); the game also makes its
// own instances with new + init and releases them. The cache retains every animation it holds.

#include "base/GEObject.h"

#include <string>

namespace ge {

class GEAnimation;
class GEDictionary;

class GEAnimationCache : public GEObject {
public:
    // No dictionary yet: call init before use.
    GEAnimationCache();
    ~GEAnimationCache() override;
    GEAnimationCache(const GEAnimationCache&) = delete;
    GEAnimationCache& operator=(const GEAnimationCache&) = delete;

    static GEAnimationCache* sharedAnimationCache();
    // Releases the shared cache and its animations; the next sharedAnimationCache starts empty.
    static void purgeSharedAnimationCache();

    // Makes the empty name-to-animation dictionary; true.
    bool init();

    // Stores (retains) the animation under `name`, replacing an earlier one of that name.
    void addAnimation(GEAnimation* animation, const std::string& name);
    // The animation stored under `name`, or null.
    GEAnimation* animationByName(const std::string& name) const;

private:
    GEDictionary* m_animations = nullptr;
};

} // namespace ge
