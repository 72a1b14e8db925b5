#pragma once
// GESpriteFrameCache loads sprite sheets (property lists naming many frames of one texture, formats 0
// to 3) and hands their frames out by name, following aliases. The single instance lives from the
// first sharedSpriteFrameCache until purgeSharedSpriteFrameCache (the director's purge); it retains
// every frame, and each frame retains its texture. The first frame loaded under a name wins.

#include "base/GEObject.h"

#include <set>
#include <string>

namespace ge {

class GEDictionary;
class GESpriteFrame;
class GETexture2D;

class GESpriteFrameCache : public GEObject {
public:
    GESpriteFrameCache();
    ~GESpriteFrameCache() override;
    GESpriteFrameCache(const GESpriteFrameCache&) = delete;
    GESpriteFrameCache& operator=(const GESpriteFrameCache&) = delete;

    static GESpriteFrameCache* sharedSpriteFrameCache();
    // Releases the single cache and its frames; the next sharedSpriteFrameCache starts empty.
    static void purgeSharedSpriteFrameCache();

    // Loads a sprite sheet once per path (as given). The texture is "textureFileName" of "metadata",
    // next to the sheet, else the sheet's name with ".png" in place of its extension. Logged and not
    // recorded as loaded (a later call tries again) when the sheet is not a valid sheet or its texture
    // does not load.
    void addSpriteFramesWithFile(const char* plist);
    // Adds the frames of a sheet already read, all of `texture` (may be null). False, logged, with
    // nothing added, when "frames" is not a dictionary or the format is not 0 to 3; entries that are
    // not dictionaries are logged and skipped.
    bool addSpriteFramesWithDictionary(GEDictionary* dictionary, GETexture2D* texture);

    // The frame of that name, else of the frame the alias names; null when neither exists.
    GESpriteFrame* spriteFrameByName(const char* name) const;

    // Number of frames and aliases held.
    unsigned int frameCount() const;
    unsigned int aliasCount() const;
    // Whether a sheet path (as passed) has been loaded.
    bool isLoaded(const std::string& plist) const { return m_loadedFileNames.count(plist) > 0; }

private:
    // A frame made from one entry of "frames" in `format`; null when the entry is not a dictionary.
    GESpriteFrame* createFrame(int format, const std::string& name, GEObject* entry, GETexture2D* texture);

    GEDictionary* m_spriteFrames;
    GEDictionary* m_spriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

} // namespace ge
