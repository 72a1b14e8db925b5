#pragma once
// GETextureCache: the single cache of textures loaded from files, keyed by full path, so that every
// user of one file shares one GL texture. The cache holds one reference to each texture; a texture it
// hands out stays valid while it is cached, or longer when the caller retains it. The cache lives from
// the first sharedTextureCache until purgeSharedTextureCache.

#include "base/GEObject.h"

namespace ge {

class GEDictionary;
class GEImage;
class GETexture2D;

class GETextureCache : public GEObject {
public:
    GETextureCache();
    ~GETextureCache() override;
    GETextureCache(const GETextureCache&) = delete;
    GETextureCache& operator=(const GETextureCache&) = delete;

    static GETextureCache* sharedTextureCache();
    // Releases the single cache (and every texture only it held); the next sharedTextureCache starts empty.
    static void purgeSharedTextureCache();

    // The texture of an image file, loaded on first use: names holding ".pvr" go to the PVR reader
    // (plain, ".gez" or ".gz"), everything else is decoded as PNG or JPEG. The key is the file's full
    // path, so relative and absolute names of one file give one texture. Null when the file cannot be
    // read, decoded or uploaded. The cache owns the result.
    GETexture2D* addImage(const char* path);
    // The texture of a PVR file, keyed by its full path like addImage. Null when it cannot be loaded.
    GETexture2D* addPVRImage(const char* path);
    // A texture made from a decoded image. With a key, it is cached (and found again) under the key's
    // full path and owned by the cache; without one it is not cached and belongs to the caller, who
    // releases it. Null when the upload fails.
    GETexture2D* addUIImage(GEImage* image, const char* key);

    // Empties the cache; textures that others retain live on with them.
    void removeAllTextures();
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();

    // Number of cached textures.
    unsigned int count() const;

private:
    // Stores a new texture under `key`, handing the creator's reference to the cache.
    GETexture2D* store(GETexture2D* texture, const char* key);

    GEDictionary* m_pTextures;
};

} // namespace ge
