/*
 * Turns property-list sprite sheets into retained frames that are looked up by name. A load by
 * path reads the sheet, works out the texture's path, fetches the texture from the texture cache
 * and passes both to the dictionary loader, which makes a frame for each usable new entry. Format
 * 3 entries can also fill a second dictionary that maps an alias to a frame name; lookups turn to
 * it when the frame dictionary has no match. A path is recorded as loaded only after both sheet
 * and texture were accepted, so a failed load can be repeated.
 */
#include "nodes/GESpriteFrameCache.h"

#include "base/GEArray.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEGeometry.h"
#include "base/GELog.h"
#include "base/GEString.h"
#include "nodes/GESpriteFrame.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <cmath>

namespace ge {

namespace {

GESpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The format number and the "frames" dictionary of a sheet; false (logged) when the sheet has no
// "frames" dictionary of names or its format is not one of 0 to 3.
bool readSheetLayout(GEDictionary* sheet, const char* name, int* format, GEDictionary** frames) {
    // dynamic_cast passes a null through, so absent metadata and metadata of another type both end
    // as format 0.
    GEDictionary* metadata = dynamic_cast<GEDictionary*>(sheet->objectForKey("metadata"));
    *format = metadata ? metadata->valueForKey("format")->intValue() : 0;
    // createFrame treats whatever is not 0, 1 or 2 as format 3, so a sheet of format 4 has to be
    // turned away here.
    if (*format < 0 || *format > 3) {
        GELog("GESpriteFrameCache: %s has the unsupported format %d", name, *format);
        return false;
    }
    *frames = dynamic_cast<GEDictionary*>(sheet->objectForKey("frames"));
    // The loader walks the entries by string key, so a dictionary keyed by integers cannot be
    // used.
    if (!*frames || (*frames)->getDictType() == GEDictionary::kDictInt) {
        GELog("GESpriteFrameCache: %s has no dictionary of frames", name);
        return false;
    }
    return true;
}

// The texture a sheet names in its metadata, next to the sheet; else the sheet's own path with ".png" in
// place of the extension of its file name.
std::string texturePathForSheet(GEDictionary* sheet, const char* plist) {
    GEDictionary* metadata = dynamic_cast<GEDictionary*>(sheet->objectForKey("metadata"));
    GEString* textureName = metadata ? dynamic_cast<GEString*>(metadata->objectForKey("textureFileName")) : nullptr;
    if (textureName) {
        return GEFileUtils::sharedFileUtils()->fullPathFromRelativeFile(textureName->getCString(), plist);
    }
    std::string path(plist);
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts as the start of an extension only after the last slash: "ui/sheet.plist"
    // becomes "ui/sheet.png", while "ui.v2/sheet" keeps its folder name whole and becomes
    // "ui.v2/sheet.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path + ".png";
}

} // namespace

GESpriteFrameCache::GESpriteFrameCache()
    : m_spriteFrames(new GEDictionary()), m_spriteFramesAliases(new GEDictionary()) {}

GESpriteFrameCache::~GESpriteFrameCache() {
    m_spriteFrames->release();
    m_spriteFramesAliases->release();
}

GESpriteFrameCache* GESpriteFrameCache::sharedSpriteFrameCache() {
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new GESpriteFrameCache();
    }
    return s_sharedSpriteFrameCache;
}

void GESpriteFrameCache::purgeSharedSpriteFrameCache() {
    if (s_sharedSpriteFrameCache) {
        GESpriteFrameCache* cache = s_sharedSpriteFrameCache;
        // The pointer is cleared before the release, so code that asks for the shared cache during
        // the teardown gets a new one and not the one being destroyed.
        s_sharedSpriteFrameCache = nullptr;
        cache->release();
    }
}

unsigned int GESpriteFrameCache::frameCount() const {
    return m_spriteFrames->count();
}

unsigned int GESpriteFrameCache::aliasCount() const {
    return m_spriteFramesAliases->count();
}

void GESpriteFrameCache::addSpriteFramesWithFile(const char* plist) {
    if (!plist || !*plist) {
        GELog("GESpriteFrameCache: no sprite sheet given");
        return;
    }
    // The test uses the path as passed, before it is resolved, so two spellings of one path are
    // read separately; the second reading finds its frame names taken and skips them.
    if (isLoaded(plist)) {
        return;
    }
    const std::string fullPath = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(plist);
    GEDictionary* sheet = GEDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    int format = 0;
    GEDictionary* frames = nullptr;
    // The layout is checked before the texture is requested, so an invalid sheet costs no image
    // load. An unreadable file arrives as an empty dictionary and fails here as well.
    if (readSheetLayout(sheet, plist, &format, &frames)) {
        const std::string texturePath = texturePathForSheet(sheet, plist);
        GETexture2D* texture = GETextureCache::sharedTextureCache()->addImage(texturePath.c_str());
        if (!texture) {
            GELog("GESpriteFrameCache: could not load the texture %s of %s", texturePath.c_str(), plist);
        } else if (addSpriteFramesWithDictionary(sheet, texture)) {
            m_loadedFileNames.insert(plist);
        }
    }
    // The sheet belongs to this call and is released on success and failure alike; the frames hold
    // copies of its values.
    sheet->release();
}

bool GESpriteFrameCache::addSpriteFramesWithDictionary(GEDictionary* dictionary, GETexture2D* texture) {
    if (!dictionary) {
        GELog("GESpriteFrameCache: no sprite sheet given");
        return false;
    }
    int format = 0;
    GEDictionary* frames = nullptr;
    if (!readSheetLayout(dictionary, "the sprite sheet", &format, &frames)) {
        return false;
    }
    for (GEDictElement* element = frames->firstElement(); element; element = element->next()) {
        const std::string& name = element->getStrKey();
        // A name already held is skipped before createFrame runs, so the later entry adds neither
        // its frame nor its aliases.
        if (m_spriteFrames->objectForKey(name)) {
            continue;
        }
        GESpriteFrame* frame = createFrame(format, name, element->getObject(), texture);
        if (frame) {
            m_spriteFrames->setObject(frame, name);
            // The dictionary holds its own reference, so the one from creation is given up here.
            frame->release();
        }
    }
    return true;
}

// Each format fills the same four pixel values from its own keys, and one initialisation at the
// end turns them into a frame. The caller owns the result. Aliases are registered on the way, as a
// side effect of format 3.
GESpriteFrame* GESpriteFrameCache::createFrame(int format, const std::string& name, GEObject* entry,
                                               GETexture2D* texture) {
    GEDictionary* keys = dynamic_cast<GEDictionary*>(entry);
    if (!keys) {
        GELog("GESpriteFrameCache: frame %s is not a dictionary", name.c_str());
        return nullptr;
    }
    GERect rect;
    bool rotated = false;
    GEPoint offset;
    GESize untrimmedSize;
    switch (format) {
    case 0: {
        rect = GERect(keys->valueForKey("x")->floatValue(), keys->valueForKey("y")->floatValue(),
                      keys->valueForKey("width")->floatValue(), keys->valueForKey("height")->floatValue());
        offset = GEPoint(keys->valueForKey("offsetX")->floatValue(), keys->valueForKey("offsetY")->floatValue());
        // Converted before taking the magnitude: the integer reading may be INT_MIN.
        untrimmedSize = GESize(std::fabs(static_cast<float>(keys->valueForKey("originalWidth")->intValue())),
                               std::fabs(static_cast<float>(keys->valueForKey("originalHeight")->intValue())));
        break;
    }
    case 1:
    case 2:
        rect = GERectFromString(keys->valueForKey("frame")->getCString());
        // Format 1 ignores a "rotated" key even when the entry has one.
        rotated = format == 2 && keys->valueForKey("rotated")->boolValue();
        offset = GEPointFromString(keys->valueForKey("offset")->getCString());
        untrimmedSize = GESizeFromString(keys->valueForKey("sourceSize")->getCString());
        break;
    default: {
        const GESize spriteSize = GESizeFromString(keys->valueForKey("spriteSize")->getCString());
        const GERect textureRect = GERectFromString(keys->valueForKey("textureRect")->getCString());
        offset = GEPointFromString(keys->valueForKey("spriteOffset")->getCString());
        untrimmedSize = GESizeFromString(keys->valueForKey("spriteSourceSize")->getCString());
        rotated = keys->valueForKey("textureRotated")->boolValue();
        // The origin comes from "textureRect" but the size from "spriteSize": {{10,20},{30,40}}
        // with {32,48} gives the rectangle 10, 20, 32, 48.
        rect = GERect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
        if (GEArray* aliases = dynamic_cast<GEArray*>(keys->objectForKey("aliases"))) {
            for (unsigned int i = 0; i < aliases->count(); ++i) {
                GEString* alias = dynamic_cast<GEString*>(aliases->objectAtIndex(i));
                if (!alias) {
                    GELog("GESpriteFrameCache: an alias of %s is not a string", name.c_str());
                    continue;
                }
                // The alias stores the frame's name, not the frame, so spriteFrameByName resolves
                // it at the time of the lookup.
                GEString* target = new GEString(name);
                m_spriteFramesAliases->setObject(target, alias->getString());
                target->release();
            }
        }
        break;
    }
    }
    GESpriteFrame* frame = new GESpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, untrimmedSize);
    return frame;
}

GESpriteFrame* GESpriteFrameCache::spriteFrameByName(const char* name) const {
    if (!name) {
        return nullptr;
    }
    GEObject* frame = m_spriteFrames->objectForKey(name);
    if (!frame) {
        // A real frame wins over an alias of the same name. The target is searched among the
        // frames only, so an alias that names another alias gives null.
        if (GEString* target = dynamic_cast<GEString*>(m_spriteFramesAliases->objectForKey(name))) {
            frame = m_spriteFrames->objectForKey(target->getString());
        }
    }
    // The cast needs no check because addSpriteFramesWithDictionary stores nothing but sprite
    // frames here. The cache keeps its reference; a caller that needs the frame beyond a purge
    // must retain it.
    return static_cast<GESpriteFrame*>(frame);
}

} // namespace ge
