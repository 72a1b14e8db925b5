// The installation's identifier in the writable folder: what a stored file must hold to be kept, what
// replaces it otherwise, and that the player record's arena registration reads the same value.
#include "data/DeviceInfo.h"

#include "TestSupport.h"
#include "data/PlayerInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The identifier file is found through VEXHOLD_HOME, so SetUp points that variable at this test's
// own folder before anything asks for an identifier.
class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VEXHOLD_HOME", home.path().c_str(), 1); }

    testsupport::TempDir home;
};

TEST_F(DeviceInfoTest, AStoredIdentifierIsKeptOnlyWhenItIsAUuid) {
    // The upper-case AB at the end shows that hex digits of both cases pass and that the text
    // comes back with its case unchanged.
    const std::string kept = "0a1b2c3d-4e5f-4a6b-8c7d-0123456789AB";
    struct Case {
        const char* what;
        std::string stored;
        bool keep;
    } const cases[] = {
        {"a UUID", kept, true},
        {"not an identifier", "not an id", false},
        {"a UUID with a line end", kept + "\n", false},
        {"a dash out of place", "0a1b2c3d4-e5f-4a6b-8c7d-0123456789ab", false},
        {"a letter past f", "0a1b2c3d-4e5f-4a6b-8c7d-0123456789ag", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own folder under the same singleton, so getDeviceId must look at the
        // folder of the moment; an identifier remembered from the previous case would fail here.
        // The variable goes back to home before this folder's object is destroyed.
        testsupport::TempDir folder;
        ::setenv("VEXHOLD_HOME", folder.path().c_str(), 1);
        folder.write("device_id", c.stored);
        const std::string id = DeviceInfo::getInstance()->getDeviceId();
        EXPECT_EQ(DeviceInfo::isUuid(c.stored), c.keep);
        if (c.keep) {
            EXPECT_EQ(id, c.stored);
        } else {
            EXPECT_TRUE(DeviceInfo::isUuid(id)) << id;
            EXPECT_EQ(testsupport::readFile(folder.path() + "device_id"), id) << "the new one is kept";
            EXPECT_EQ(testsupport::readFile(folder.path() + "device_id.bad"), c.stored) << "the old one set aside";
        }
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
    }
}

TEST_F(DeviceInfoTest, ANewIdentifierIsARandomUuidThatThePlayerRecordReadsToo) {
    const std::string id = DeviceInfo::getInstance()->getDeviceId();
    ASSERT_TRUE(DeviceInfo::isUuid(id)) << id;
    // Groups of 8, 4 and 4 characters with their dashes put the third group at 8+1+4+1 = 14 and
    // the fourth at 14+4+1 = 19.
    EXPECT_EQ(id[14], '4') << "version 4";
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "the RFC variant";
    EXPECT_EQ(testsupport::readFile(home.path() + "device_id"), id);
    EXPECT_EQ(PlayerInfo::getDeviceId(), id);
    // A second call must return the stored identifier, whereas makeUuid below gives a new one at
    // each call.
    EXPECT_EQ(DeviceInfo::getInstance()->getDeviceId(), id);
    EXPECT_NE(DeviceInfo::makeUuid(), DeviceInfo::makeUuid());
}

} // namespace
