/*
 * Drives the shared Teach object through steps of different types and checks which of them a null
 * building can finish. A step is begun with the id of its owner, and finishing it runs a trigger
 * on that owner, which a recording Group makes visible. Since Teach is a singleton, each
 * beginTeach replaces the step that was waiting before.
 */
#include "Teach.h"

#include "Group.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The description object that began a step; it records the triggers it is asked to run.
class Owner : public GK::Group {
public:
    bool runTrigger(const std::string& name) override {
        ran.push_back(name);
        return true;
    }
    std::vector<std::string> ran;
};

TEST(TeachTest, AStepWaitsForItsKindAndItsEndRunsTheOwnersTrigger) {
    Teach* teach = Teach::getInstance();
    {
        gktest::LogCapture log;
        teach->beginTeach(-1, {{"teach_type", "12"}});
        EXPECT_EQ(log.countContaining("ERR", "invalid begin teach pararm, teach type 12!"), 1u) << log.all();
        EXPECT_EQ(teach->getValueByKey("x"), "");
        EXPECT_EQ(log.countContaining("ERR", "getValueByKey get key x failed"), 1u) << log.all();
    }
    EXPECT_TRUE(teach->isTeaching()) << "an invalid step still waits";
    EXPECT_EQ(teach->getType(), Teach::kNone);
    EXPECT_FALSE(teach->isType4or5());
    EXPECT_FALSE(teach->isType8());
    teach->check(nullptr);
    EXPECT_TRUE(teach->isTeaching());

    auto* owner = new Owner();
    // The test holds its own reference, so the owner is still alive when the finished step finds
    // it by id and when its record is read.
    owner->retain();
    teach->beginTeach(owner->getObjectId(), {{"teach_type", "5"}});
    EXPECT_TRUE(teach->isType4or5());
    teach->check(nullptr);
    EXPECT_TRUE(teach->isTeaching()) << "a construction step needs its building";
    // Type 8 replaces the waiting type 5 step and, unlike it, finishes on a check without a
    // building.
    teach->beginTeach(owner->getObjectId(), {{"teach_type", "8"}});
    EXPECT_TRUE(teach->isType8());
    EXPECT_FALSE(teach->isType4or5());
    teach->check(nullptr);
    EXPECT_FALSE(teach->isTeaching());
    EXPECT_EQ(owner->ran, std::vector<std::string>{"teach_finished"});
    EXPECT_FALSE(teach->isType8()) << "no step waits any more";
    owner->release();
    ge::GEPoolManager::sharedPoolManager()->pop();
}

} // namespace
