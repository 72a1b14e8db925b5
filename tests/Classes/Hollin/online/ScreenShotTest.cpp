/*
 * Draws scenes of flat coloured layers, has ScreenShot write them as a PNG, then decodes that file
 * and compares single pixels, so scale and orientation are judged from the finished picture. The
 * fixture points VEXHOLD_HOME at a temporary folder, where the default screenshot path then lies.
 * A scene is run and a frame drawn before a capture is expected to succeed. Failed captures are
 * checked by the return value, the log and the files on disk.
 */
#include "online/ScreenShot.h"

#include "DirectorFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "base/GEGeometry.h"
#include "nodes/GELayer.h"
#include "nodes/GEScene.h"
#include "platform/GEImage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class ScreenShotTest : public testsupport::DirectorFixture {
protected:
    // The variable is set before the base fixture starts, so a path worked out during its set-up
    // already lies in this test's folder.
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        DirectorFixture::SetUp();
    }
    testsupport::TempDir home;
};

TEST_F(ScreenShotTest, TheRunningWindowIsWrittenScaledAndUprightAsAPng) {
    ScreenShot* shot = ScreenShot::getInstance();
    EXPECT_EQ(shot->getScreenshotPath(), home.path() + "DefaultScreenShot.png");
    {
        gktest::LogCapture log;
        EXPECT_FALSE(shot->captureRunningScene(480, 320)) << "no scene runs";
        // Both calls fail, yet one error is expected: the null node is refused without the message
        // about a missing scene.
        EXPECT_FALSE(shot->renderNodeToFile(nullptr, shot->getScreenshotPath(), ge::GERect(0, 0, 0, 0), 480, 320));
        EXPECT_EQ(log.countContaining("ERR", "No running scene to capture"), 1u) << log.all();
    }
    EXPECT_FALSE(shot->exists());

    // The window: red below, green above.
    ge::GEScene* scene = ge::GEScene::create();
    ge::GELayerColor* below = ge::GELayerColor::create(ge::geColor4B{220, 30, 30, 255}, 800.0f, 240.0f);
    ge::GELayerColor* above = ge::GELayerColor::create(ge::geColor4B{30, 200, 30, 255}, 800.0f, 240.0f);
    above->setPosition(0.0f, 240.0f);
    scene->addChild(below);
    scene->addChild(above);
    director->runWithScene(scene);
    frameAt(0.0);

    ASSERT_TRUE(shot->captureRunningScene(480, 320));
    ASSERT_TRUE(shot->exists());
    const std::string png = testsupport::readFile(shot->getScreenshotPath());
    auto* image = new ge::GEImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size())));
    ASSERT_EQ(image->getWidth(), 480);
    ASSERT_EQ(image->getHeight(), 320);
    // The layers meet at half the window's height, which is row 160 of 320. Row 150 is just above
    // the seam and green, row 170 just below it and red; a picture upside down would swap them.
    const struct {
        int x;
        int y;
        int r;
        int g;
    } samples[] = {{10, 10, 30, 200}, {470, 150, 30, 200}, {10, 170, 220, 30}, {470, 310, 220, 30}};
    for (const auto& s : samples) {
        // Four bytes a pixel and no padding between rows: sample (10, 170) starts at byte (170 *
        // 480 + 10) * 4 = 326440.
        const unsigned char* pixel = image->getData() + (s.y * 480 + s.x) * 4;
        EXPECT_NEAR(pixel[0], s.r, 2) << s.x << "," << s.y;
        EXPECT_NEAR(pixel[1], s.g, 2) << s.x << "," << s.y;
        EXPECT_EQ(pixel[3], 255);
    }
    image->release();
    EXPECT_EQ(::access((shot->getScreenshotPath() + ".tmp").c_str(), F_OK), -1) << "no temporary file is left";
}

// A quad at the bottom left of the window lands at the bottom left of the picture, whose rows run top
// down as PNG's do; a picture that cannot be written leaves the older screenshot whole.
TEST_F(ScreenShotTest, ABottomLeftQuadStaysBottomLeftAndAFailedWriteKeepsTheOldFile) {
    ge::GEScene* scene = ge::GEScene::create();
    scene->addChild(ge::GELayerColor::create(ge::geColor4B{0, 0, 0, 255}, 800.0f, 480.0f));
    scene->addChild(ge::GELayerColor::create(ge::geColor4B{255, 0, 0, 255}, 100.0f, 100.0f));
    director->runWithScene(scene);
    frameAt(0.0);
    ScreenShot* shot = ScreenShot::getInstance();
    ASSERT_TRUE(shot->captureRunningScene(480, 320));
    const std::string png = testsupport::readFile(shot->getScreenshotPath());
    auto* image = new ge::GEImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size())));
    ASSERT_EQ(image->getWidth(), 480);
    ASSERT_EQ(image->getHeight(), 320);
    // Scaled from 800 by 480 to 480 by 320, the 100 by 100 quad covers 60 columns and about 67
    // rows, so (2, 317) lies inside it and the other two corners outside.
    const struct {
        const char* where;
        int x;
        int y;
        int red;
    } samples[] = {{"bottom left", 2, 317, 255}, {"top left", 2, 2, 0}, {"bottom right", 477, 317, 0}};
    for (const auto& s : samples) {
        const unsigned char* pixel = image->getData() + (s.y * 480 + s.x) * 4;
        EXPECT_NEAR(pixel[0], s.red, 2) << s.where;
        EXPECT_NEAR(pixel[1], 0, 2) << s.where;
    }
    image->release();

    // The temporary file's place is taken by a folder: the new picture cannot be written.
    ASSERT_EQ(::mkdir((shot->getScreenshotPath() + ".tmp").c_str(), 0755), 0);
    {
        gktest::LogCapture log;
        EXPECT_FALSE(shot->captureRunningScene(480, 320));
        EXPECT_EQ(log.countContaining("ERR", "cannot be written"), 1u) << log.all();
    }
    // The bytes are compared with those read before the failed capture, so even a partly
    // overwritten file would show.
    EXPECT_EQ(testsupport::readFile(shot->getScreenshotPath()), png) << "the old screenshot is whole";
    EXPECT_TRUE(shot->exists());
    ::rmdir((shot->getScreenshotPath() + ".tmp").c_str());
}

} // namespace
