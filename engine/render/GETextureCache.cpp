/*
 * Loads textures and shares them under their full path, so a file is decoded and uploaded once
 * while its texture stays cached. The loading methods resolve the path, look in the dictionary and
 * go to the disk or the image only on a miss. A new texture starts with the reference of its
 * creator, which store hands to the dictionary; a failed one is released on the spot.
 * removeUnusedTextures relies on this count, since a texture nobody else retains stands at exactly
 * one.
 */
#include "render/GETextureCache.h"

#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "platform/GEImage.h"
#include "render/GETexture2D.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace ge {

namespace {

GETextureCache* s_sharedTextureCache = nullptr;

std::string lowerCase(const char* text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The format code that travels with the data (decoding itself goes by content).
GEImage::ImageFormat formatForName(const std::string& lowerPath) {
    // The extension may stand anywhere in the name and the first match wins: "a.png.jpg" gives
    // PNG.
    if (lowerPath.find(".png") != std::string::npos) {
        return GEImage::kFormatPNG;
    }
    if (lowerPath.find(".jpg") != std::string::npos || lowerPath.find(".jpeg") != std::string::npos) {
        return GEImage::kFormatJPEG;
    }
    if (lowerPath.find(".tif") != std::string::npos) {
        return GEImage::kFormatTIFF;
    }
    return GEImage::kFormatUnknown;
}

} // namespace

GETextureCache::GETextureCache() : m_pTextures(new GEDictionary()) {}

GETextureCache::~GETextureCache() {
    m_pTextures->release();
}

GETextureCache* GETextureCache::sharedTextureCache() {
    if (!s_sharedTextureCache) {
        s_sharedTextureCache = new GETextureCache();
    }
    return s_sharedTextureCache;
}

void GETextureCache::purgeSharedTextureCache() {
    // The pointer is cleared before the release, so code that asks for the shared cache during the
    // teardown gets a new one, not the one being destroyed.
    if (s_sharedTextureCache) {
        GETextureCache* cache = s_sharedTextureCache;
        s_sharedTextureCache = nullptr;
        cache->release();
    }
}

unsigned int GETextureCache::count() const {
    return m_pTextures->count();
}

// The dictionary must take its reference before the creator's is released, or the count would
// reach zero and the returned pointer would dangle.
GETexture2D* GETextureCache::store(GETexture2D* texture, const char* key) {
    m_pTextures->setObject(texture, key);
    texture->release();
    return texture;
}

GETexture2D* GETextureCache::addImage(const char* path) {
    if (!path || !*path) {
        GELog("GETextureCache: no image path given");
        return nullptr;
    }
    GEFileUtils* files = GEFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathFromRelativePath(path);
    if (GETexture2D* cached = static_cast<GETexture2D*>(m_pTextures->objectForKey(fullPath))) {
        return cached;
    }
    const std::string lower = lowerCase(path);
    // Matching anywhere in the name also sends "a.pvr.gz" to the PVR reader, which unpacks it.
    if (lower.find(".pvr") != std::string::npos) {
        return addPVRImage(fullPath.c_str());
    }

    unsigned long size = 0;
    unsigned char* data = files->getFileData(fullPath.c_str(), "rb", &size);
    GEImage* image = new GEImage();
    // The size is checked first because the decoder takes an int; missing or empty data skips the
    // decoder and ends in the log below.
    bool decoded = data && size > 0 && size <= static_cast<unsigned long>(INT32_MAX) &&
                   image->initWithImageData(data, static_cast<int>(size), formatForName(lower), 0, 0, 8);
    delete[] data;
    GETexture2D* result = nullptr;
    if (decoded) {
        GETexture2D* texture = new GETexture2D();
        if (texture->initWithImage(image)) {
            result = store(texture, fullPath.c_str());
        } else {
            texture->release();
        }
    } else {
        GELog("GETextureCache: cannot load the image %s", fullPath.c_str());
    }
    image->release();
    return result;
}

GETexture2D* GETextureCache::addPVRImage(const char* path) {
    if (!path || !*path) {
        GELog("GETextureCache: no PVR path given");
        return nullptr;
    }
    const std::string fullPath = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(path);
    if (GETexture2D* cached = static_cast<GETexture2D*>(m_pTextures->objectForKey(fullPath))) {
        return cached;
    }
    GETexture2D* texture = new GETexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        GELog("GETextureCache: cannot load the PVR texture %s", fullPath.c_str());
        texture->release();
        return nullptr;
    }
    return store(texture, fullPath.c_str());
}

// A cached key wins over the image passed in, which is then not looked at. The image stays the
// caller's in every case.
GETexture2D* GETextureCache::addUIImage(GEImage* image, const char* key) {
    std::string fullKey;
    if (key) {
        fullKey = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(key);
        if (GETexture2D* cached = static_cast<GETexture2D*>(m_pTextures->objectForKey(fullKey))) {
            return cached;
        }
    }
    GETexture2D* texture = new GETexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key) {
        return store(texture, fullKey.c_str());
    }
    return texture;
}

void GETextureCache::removeAllTextures() {
    m_pTextures->removeAllObjects();
}

void GETextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    for (GEDictElement* element = m_pTextures->firstElement(); element; element = element->next()) {
        if (element->getObject()->retainCount() == 1) {
            unused.push_back(element->getStrKey());
        }
    }
    // Keys are gathered first and removed afterwards, because removing an element during the walk
    // would pull away the one that next() is called on.
    for (const std::string& key : unused) {
        m_pTextures->removeObjectForKey(key);
    }
}

} // namespace ge
