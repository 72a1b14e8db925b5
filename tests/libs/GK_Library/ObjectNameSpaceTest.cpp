/*
 * Checks how object namespaces are numbered, filled and deleted. Begin and end calls nest like
 * brackets around a creation, and the current id belongs to that creation only between them.
 * Groups enter a namespace through their name and leave it when they are destroyed. The numbering
 * test expects ids from 0, so it needs a process in which no namespace was opened before.
 */
#include "ObjectNameSpace.h"

#include "Group.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"

#include <gtest/gtest.h>

namespace {

using GK::Group;

class ObjectNameSpaceTest : public testing::Test {
protected:
    // The pool goes first, so groups still waiting in it are released before the director is
    // purged.
    void TearDown() override {
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    static Group* named(int namespaceId, const std::string& name) {
        Group* group = new Group();
        // The id comes before the name so that setName already knows which namespace to join. A -1
        // becomes the largest unsigned int here.
        group->setNamespaceId(static_cast<unsigned int>(namespaceId));
        group->setName(name);
        return group;
    }
};

TEST_F(ObjectNameSpaceTest, CreationsNumberTheirNamespacesAndNestedOnesGiveTheIdBack) {
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 0);
    GK::beginObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 0) << "the first creation uses id 0";
    ASSERT_NE(GK::getObjectNamespace(0), nullptr);
    EXPECT_EQ(GK::getObjectNamespace(0)->getId(), 0);

    GK::beginObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 1) << "a nested creation gets its own namespace";
    GK::beginObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 2);
    GK::endObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 1);
    GK::endObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 0) << "and gives the outer creation its id back";
    GK::endObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 3) << "the next creation takes an id never used";

    GK::beginObjectNamespace();
    EXPECT_EQ(GK::getCurrentObjectNamespaceId(), 3);
    GK::endObjectNamespace();
    EXPECT_NE(GK::getObjectNamespace(1), nullptr) << "a namespace that never held a name stays";
    EXPECT_EQ(GK::getObjectNamespace(4), nullptr);
}

TEST_F(ObjectNameSpaceTest, NamesReplaceByNameAndTheLastOneLeavingDeletesTheNamespace) {
    GK::beginObjectNamespace();
    // Read before the end call, after which the current id is already the next creation's.
    int id = GK::getCurrentObjectNamespaceId();
    GK::endObjectNamespace();
    GK::ObjectNameSpace* names = GK::getObjectNamespace(id);
    ASSERT_NE(names, nullptr);

    Group* firstIcon = named(id, "icon");
    Group* secondIcon = named(id, "icon");
    Group* other = named(id, "other");
    // These references outlive the pool's, so after the pop below a single release destroys each
    // group at a chosen moment.
    firstIcon->retain();
    secondIcon->retain();
    other->retain();
    ge::GEPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(names->findObject("icon"), secondIcon) << "the one named last is found";

    // This drops the "icon" entry although it points to secondIcon, so secondIcon's own release
    // later finds no name to remove.
    firstIcon->release();
    EXPECT_EQ(names->findObject("icon"), nullptr) << "removal goes by name, whichever object holds it";
    EXPECT_EQ(names->findObject("other"), other);
    secondIcon->release();
    ASSERT_EQ(GK::getObjectNamespace(id), names) << "removing an absent name changes nothing";
    names->removeObjectName("never-there");
    ASSERT_EQ(GK::getObjectNamespace(id), names);

    other->release();
    EXPECT_EQ(GK::getObjectNamespace(id), nullptr) << "deleted with its last name";
    Group* late = named(id, "other");
    EXPECT_EQ(late->findObjectByName("other", 1), nullptr) << "a deleted namespace is never joined again";

    // The first id is already deleted and the second was never opened here; both calls are
    // expected to pass without effect.
    GK::deleteObjectNamespace(id);
    GK::deleteObjectNamespace(12345);
}

TEST_F(ObjectNameSpaceTest, AnUnderscoreNameIsRefused) {
    GK::beginObjectNamespace();
    int id = GK::getCurrentObjectNamespaceId();
    GK::endObjectNamespace();
    // The id -1 keeps setName from entering the name anywhere, so the direct addObjectName call
    // below is the one attempt that logs.
    Group* hidden = named(-1, "_hidden");
    gktest::LogCapture capture;
    GK::getObjectNamespace(id)->addObjectName(hidden);
    EXPECT_EQ(GK::getObjectNamespace(id)->findObject("_hidden"), nullptr);
    EXPECT_EQ(GK::getObjectNamespace(id)->getNameCount(), 0u);
    EXPECT_EQ(capture.countContaining("ERR", "_hidden object invalid namespace"), 1u) << capture.all();
}

} // namespace
