/*
 * Builds the description text and pictures of the widget tests and runs their two stages. A
 * stage's show writes the text under a temporary resource root, has GK make the object tree from
 * that file and adds the tree to the running scene; press and release then turn design points into
 * SDL events for the window shell, and frame turns the director's main loop. SetUp has to set the
 * resource root before a description is loaded by its relative name. TearDown purges the shared
 * director and clears the description caches, so that one test's scene and files don't reach the
 * next.
 */
#include "UITestSupport.h"

#include "../../engine/platform/TestView.h"
#include "DescriptionFixture.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEEGLView.h"

#include <cstdint>

namespace uitest {

namespace {

// The left mouse button at a design point (y up) of a window of `height` pixels showing the design
// area at scale 1 (SDL counts y down from the top edge).
SDL_Event mouseButton(Uint32 type, float x, float y, int height) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<int>(x);
    // With a height of 480, a design y of 200 becomes SDL row 280.
    event.button.y = static_cast<int>(static_cast<float>(height) - y);
    return event;
}

} // namespace

std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    // An 80 x 40 picture takes 3200 rounds of four bytes, 12800 in all.
    for (int i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {r, g, b, 255});
    }
    return imagefixtures::encodeRgbaPng(width, height, rgba);
}

// The body lands between the picture keys and the closing tag, so it may start with further keys
// and go on with child blocks; each of its lines has to end with a newline.
std::string buttonText(const std::string& name, int x, int y, const std::string& body) {
    return "<begin=UIButton>\nname=" + name + "\nsrc_x=" + std::to_string(x) + "\nsrc_y=" + std::to_string(y) +
           "\nbutton_normal=./normal.png\nbutton_selected=./pressed.png\nbutton_disable=./off.png\n" + body + "<end>\n";
}

std::string clickEventText(int eventId, const std::string& target) {
    return "<begin=UIEvent>\nui_event=click\nevent_id=" + std::to_string(eventId) + "\nevent_target=" + target +
           "\n<end>\n";
}

std::string growOnClickText() {
    return "<begin=Trigger>\ntrigger_name=click\n" +
           gktest::groupText(gktest::actionText("action_type=scale\nduration=1\nangle_x=2\nangle_y=2\n")) + "<end>\n";
}

void writeButtonPictures(const testsupport::TempDir& dir) {
    dir.write("ui/normal.png", solidPng(80, 40, 255, 0, 0));
    dir.write("ui/pressed.png", solidPng(80, 40, 0, 255, 0));
    dir.write("ui/off.png", solidPng(80, 40, 0, 0, 255));
}

// The load finds the file through the resource root, so that root must already be the folder of
// `dir`. Using a file name again overwrites the earlier text.
GK::Object* createFromText(const testsupport::TempDir& dir, const std::string& file, const std::string& text) {
    dir.write("ui/" + file, text);
    return GK::createObjectFromFile(("ui/" + file).c_str(), 0);
}

// UIStageTest ----------------------------------------------------------------------------------------

void UIStageTest::SetUp() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Loaded for the whole process, as the host does, so the GL driver outlives the window.
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    shell = ge::GEViewShell::open(kWidth, kHeight, "widgets");
    ASSERT_NE(shell, nullptr);
    ge::GEEGLView* view = ge::GEEGLView::sharedOpenGLView();
    // The design size equals the window size, which gives the scale of 1 that mouseButton counts
    // on.
    view->setDesignResolutionSize(kWidth, kHeight, ge::kResolutionShowAll);
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
    ge::GEFileUtils::setPopupNotify(false);
    writeButtonPictures(dir);
    director = ge::GEDirector::sharedDirector();
    director->setOpenGLView(view);
    scene = ge::GEScene::create();
    director->runWithScene(scene);
    frame();
}

void UIStageTest::TearDown() {
    // A press that a test never released would otherwise still be down when the next test starts.
    ge::GEEGLViewProtocol::resetTouches();
    // gtest runs TearDown even after a failed assertion in SetUp, and the director is still null
    // if that happened before it was fetched.
    if (director != nullptr) {
        director->purgeDirector();
    }
    GK::TMD::clearCache(1);
    GK::clearCDCache();
}

GK::Object* UIStageTest::show(const std::string& file, const std::string& text) {
    GK::Object* root = createFromText(dir, file, text);
    if (root != nullptr) {
        scene->addChild(root);
    }
    return root;
}

void UIStageTest::press(float x, float y) {
    EXPECT_TRUE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONDOWN, x, y, kHeight)));
}

void UIStageTest::release(float x, float y) {
    EXPECT_TRUE(shell->handleInputEvent(mouseButton(SDL_MOUSEBUTTONUP, x, y, kHeight)));
}

// No frame runs between the two events, and a click handler runs inside release, so objects it
// removes may be gone when this returns.
void UIStageTest::click(float x, float y) {
    press(x, y);
    release(x, y);
}

void UIStageTest::frame() {
    static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop();
}

// UIDrawTest -----------------------------------------------------------------------------------------

void UIDrawTest::SetUp() {
    GLTestFixture::SetUp();
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
    ge::GEFileUtils::setPopupNotify(false);
    writeButtonPictures(dir);
    director = ge::GEDirector::sharedDirector();
    // The fixture owns the view and the director gets a bare pointer, which is why TearDown purges
    // the director before it resets the view.
    view = std::make_unique<testsupport::TestView>(kWidth, kHeight);
    director->setOpenGLView(view.get());
    scene = ge::GEScene::create();
    director->runWithScene(scene);
}

void UIDrawTest::TearDown() {
    director->purgeDirector();
    view.reset();
    GK::TMD::clearCache(1);
    GK::clearCDCache();
}

GK::Object* UIDrawTest::show(const std::string& file, const std::string& text) {
    GK::Object* root = createFromText(dir, file, text);
    if (root != nullptr) {
        scene->addChild(root);
    }
    return root;
}

void UIDrawTest::frame() {
    static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop();
}

} // namespace uitest
