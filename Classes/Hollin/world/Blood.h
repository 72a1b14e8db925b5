#pragma once
// Blood: the stains and splashes of one blood description file, by kind ("dead", "hit", "explode"),
// and BloodMgr, the process-wide cache that loads each blood file and each stain picture once per run
// and owns them. A stain is stamped for good into the battlefield's background picture, unless its entry
// gives it a fading time: then it lies on the field's ground layer and fades away.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GK {
class Decal;
class DecalTarget;
} // namespace GK

class Blood {
public:
    enum Kind { kDead = 0, kHit = 1, kExplode = 2, kKindCount = 3 };
    struct Entry {
        GK::Decal* stain;      // shared through the manager's stain cache
        std::string splash;    // description file, empty for none
        std::string stainPath; // the stain's picture, resolved
        float fadeTime = 0.0f; // seconds until a lying stain is gone; 0 stamps it for good
    };
    // The share of a stain's fading time it lies whole before it fades out.
    static constexpr float kStainHoldShare = 0.6f;

    // Reads every child ("image", "type", optional "spew" and "fade_time"; paths relative to the file).
    // False (logged) at the first bad entry: a fading time must be a number of at least 0.
    bool init(const std::string& path);
    // One random entry of the kind: its splash plays on the objects layer at (x, y). A fading stain lies
    // centred on (x, y) on the running battlefield's ground layer, whole for kStainHoldShare of its
    // time, then fades out and leaves the layer; any other is stamped centred on (x, y) when it lies
    // wholly inside the target picture.
    void show(GK::DecalTarget* target, int x, int y, int kind);
    // Creates and drops every splash once, so that later splashes come from the description cache.
    void preloadSplashes();
    const std::vector<Entry>& entries(int kind) const { return m_entries[kind]; }

private:
    std::vector<Entry> m_entries[kKindCount];
};

class BloodMgr {
public:
    static BloodMgr* getInstance();
    // The cached blood of the file, loaded on first use; null (logged) when it does not load.
    Blood* loadBlood(const std::string& path);
    // The cached stain picture, loaded on first use; null when it does not load.
    GK::Decal* getDecal(const std::string& path);

private:
    std::map<std::string, std::unique_ptr<Blood>> m_bloods;
    std::map<std::string, std::unique_ptr<GK::Decal>> m_decals;
};
