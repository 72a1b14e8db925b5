#include "weapons/LoadedBulletCache.h"

#include "TMDDescribe.h"
#include "TMDNode.h"
#include "world/BattleWorld.h"

#include <vector>

namespace {

struct InUse {
    LoadedBulletCache* cache = nullptr;
};

// The current battle's cache in use.
LoadedBulletCache*& inUse() {
    return BattleWorld::current().part<InUse>().cache;
}

} // namespace

LoadedBulletCache::LoadedBulletCache() {
    inUse() = this;
}

LoadedBulletCache::~LoadedBulletCache() {
    // Another cache made since keeps its place; none becomes current again, so a cache that went is
    // never used.
    if (inUse() == this) {
        inUse() = nullptr;
    }
}

LoadedBulletCache* LoadedBulletCache::current() {
    return inUse();
}

std::string LoadedBulletCache::keyOf(const GK::TMD::Node* node) {
    const GK::TMD::Describe* owner = node != nullptr ? node->getOwner() : nullptr;
    if (owner == nullptr || owner->getFileName().empty()) {
        return std::string();
    }
    std::vector<size_t> indices;
    const GK::TMD::Node* top = node;
    for (; top->getParent() != nullptr; top = top->getParent()) {
        const auto& siblings = top->getParent()->getChildren();
        size_t index = 0;
        while (index < siblings.size() && siblings[index].get() != top) {
            ++index;
        }
        indices.push_back(index);
    }
    // A node that names a description but no longer hangs in its tree has no place in the file.
    if (top != owner->getRoot()) {
        return std::string();
    }
    std::string key = owner->getDirectory() + "//" + owner->getFileName() + "#";
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        key += std::to_string(*index) + ".";
    }
    return key;
}

std::shared_ptr<Bullet> LoadedBulletCache::find(const std::string& key, const std::string& kind) const {
    if (key.empty()) {
        return nullptr;
    }
    const auto found = m_bullets.find(key);
    return found != m_bullets.end() && found->second.kind == kind ? found->second.loaded : nullptr;
}

void LoadedBulletCache::keep(const std::string& key, const std::string& kind, const std::shared_ptr<Bullet>& loaded) {
    if (key.empty() || loaded == nullptr) {
        return;
    }
    m_bullets.emplace(key, Entry{kind, loaded});
}
