#include "online/ShareManager.h"

ShareManager* ShareManager::getInstance() {
    static ShareManager instance;
    return &instance;
}

void ShareManager::init(const std::vector<int>& types) {
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    m_enabledTypes = types;
}

void ShareManager::addShareObject(int type, IShareObject* object) {
    if (object) {
        m_shareObjects[type].reset(object);
    }
}

bool ShareManager::handleOpenURL(const char* url) {
    if (!url) {
        return false;
    }
    for (auto& entry : m_shareObjects) {
        if (entry.second->handleOpenURL(url)) {
            return true;
        }
    }
    return false;
}
