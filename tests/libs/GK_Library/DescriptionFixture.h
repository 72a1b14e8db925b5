#pragma once
// Fixtures of the description-object tests: descriptions written as CD text into a temporary resource
// root and created with createObjectFromFile (uncached), their roots held by the test and made
// running so that their actions advance, and frames of the director's action manager with time steps
// the test chooses. DescriptionTest needs no GL; DescriptionSceneTest adds the headless GL context and
// a director driven by a scripted clock, for objects that make engine sprites.

#include "DirectorFixture.h"
#include "ActionGroup.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "TestSupport.h"
#include "nodes/GEActionManager.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gktest {

// The temporary resource root and the trees created from it. release() lets every tree leave the
// running state and drops it, then empties the description caches.
class DescriptionFiles {
public:
    DescriptionFiles() {
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_root.path());
        ge::GEFileUtils::setPopupNotify(false);
    }

    // Writes `bytes` under `path` (from the resource root) and returns `path`.
    std::string write(const std::string& path, const std::string& bytes) {
        m_root.write(path, bytes);
        return path;
    }
    // The tree of the CD text written under `path`, held until release() and running; null when the
    // creation fails.
    GK::Object* create(const std::string& path, const std::string& text) {
        GK::Object* root = GK::createObjectFromFile(write(path, text).c_str(), 0);
        if (root) {
            root->retain();
            root->onEnter();
            m_roots.push_back(root);
        }
        return root;
    }
    void release() {
        for (GK::Object* root : m_roots) {
            root->onExit();
            root->release();
        }
        m_roots.clear();
        ge::GEPoolManager::sharedPoolManager()->pop();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
    }
    const std::string& rootPath() const { return m_root.path(); }

private:
    testsupport::TempDir m_root;
    std::vector<GK::Object*> m_roots;
};

// CD text of an "Action" node and of an "ActionGroup" node, from attribute lines ("key=value\n") and
// the text of the children.
inline std::string actionText(const std::string& lines) {
    return "<begin=Action>\n" + lines + "<end>\n";
}
inline std::string groupText(const std::string& children, const std::string& lines = "") {
    return "<begin=ActionGroup>\n" + lines + children + "<end>\n";
}

// The object child at `index`, or null.
inline GK::Object* objectChild(const ge::GENode* parent, unsigned int index) {
    const ge::GEArray* children = parent->getChildren();
    if (children == nullptr || index >= children->count()) {
        return nullptr;
    }
    return dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(index)));
}

// The first object child of class T, or null.
template <class T> T* childOfType(const ge::GENode* parent) {
    const ge::GEArray* children = parent->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (T* found = dynamic_cast<T*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
            return found;
        }
    }
    return nullptr;
}

class DescriptionTest : public testing::Test {
protected:
    void TearDown() override {
        files.release();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    GK::Object* create(const std::string& text, const std::string& path = "ui/test.gk") {
        return files.create(path, text);
    }
    // One frame of the action manager.
    static void frame(float dt) { ge::GEDirector::sharedDirector()->getActionManager()->update(dt); }

    DescriptionFiles files;
};

class DescriptionSceneTest : public testsupport::DirectorFixture {
protected:
    void TearDown() override {
        files.release();
        DirectorFixture::TearDown();
    }
    GK::Object* create(const std::string& text, const std::string& path = "ui/test.gk") {
        return files.create(path, text);
    }
    static void frame(float dt) { ge::GEDirector::sharedDirector()->getActionManager()->update(dt); }

    DescriptionFiles files;
};

} // namespace gktest
