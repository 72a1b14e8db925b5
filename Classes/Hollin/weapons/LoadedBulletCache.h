#pragma once
// LoadedBulletCache: the bullets a level's weapons read from their descriptions, by the file and the
// place in it of the bullet's node, so that every later unit, tower or hero of the same file copies
// those instead of reading them again. A level holds one for its duration (it is in use while it is
// the current battle's latest one); outside a level no cache is in use and every weapon reads its own
// bullets.
// A loaded bullet never changes after its load (every shot copies it), so weapons share it.

#include <map>
#include <memory>
#include <string>

class Bullet;

namespace GK {
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

class LoadedBulletCache {
public:
    // Becomes the cache in use until it goes (or another one is made).
    LoadedBulletCache();
    ~LoadedBulletCache();
    LoadedBulletCache(const LoadedBulletCache&) = delete;
    LoadedBulletCache& operator=(const LoadedBulletCache&) = delete;

    // The current battle's cache in use; null outside a level.
    static LoadedBulletCache* current();
    // Where a bullet node stands: its description's directory and file and the child indices from the
    // root down to it. Empty for a node of no file (a copy or a tree built in memory): such a bullet is
    // never shared.
    static std::string keyOf(const GK::TMD::Node* node);

    // The bullet loaded for `key` as a `kind`; null when none is kept (or the key is empty).
    std::shared_ptr<Bullet> find(const std::string& key, const std::string& kind) const;
    // Keeps a loaded bullet for `key` (not for an empty key; the first one kept stays).
    void keep(const std::string& key, const std::string& kind, const std::shared_ptr<Bullet>& loaded);
    // Forgets every bullet; the caches they point into (visions, animations) may be emptied after.
    void clear() { m_bullets.clear(); }

private:
    struct Entry {
        std::string kind;
        std::shared_ptr<Bullet> loaded;
    };
    std::map<std::string, Entry> m_bullets;
};
