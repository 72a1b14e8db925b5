#pragma once
// Helpers of the widget tests: a receiver that logs what it gets, description snippets for buttons and
// their events, and two stages. UIStageTest runs the director on a real SDL window (offscreen) whose
// touches come from SDL mouse events through the window shell, the view and the touch dispatcher, as
// the game's do. UIDrawTest draws into the shared headless GL fixture, for reading pixels back. Both
// keep a resource root of their own with three 80 x 40 button pictures in "ui/": normal.png (red),
// pressed.png (green) and off.png (blue).

#include "EventReceiver.h"
#include "GLTestFixture.h"
#include "Object.h"
#include "TestSupport.h"
#include "UIEvent.h"
#include "platform/GEEGLViewProtocol.h"
#include "platform/GEViewShell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ge {
class GEDirector;
class GEScene;
} // namespace ge

namespace uitest {

struct Received {
    int sender = -1;
    int eventId = 0;
    std::string target;
    std::map<std::string, std::string> properties;
};

// Registered under its name for its whole life; logs every event and then calls onReceive.
class RecordingReceiver : public GK::UIEventListener {
public:
    explicit RecordingReceiver(const std::string& name) { registerReceiver(name); }
    bool onEvent(int sender, const GK::EventData& event) override {
        received.push_back({sender, event.eventId, event.eventTarget, event.properties});
        if (onReceive) {
            onReceive(sender, event);
        }
        return true;
    }

    std::vector<Received> received;
    std::function<void(int sender, const GK::EventData& event)> onReceive;
};

// A CD "UIButton" at (x, y) showing the three test pictures, with `body` (more keys and children)
// inside it.
std::string buttonText(const std::string& name, int x, int y, const std::string& body = "");
// A CD "UIEvent" named "click" with that id and target.
std::string clickEventText(int eventId, const std::string& target);

// The named object below `root` (through its namespace), cast to T; null when absent or of another
// class.
template <typename T> T* find(GK::Object* root, const std::string& name);

// A PNG of one opaque colour.
std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// Writes the three button pictures into `dir`'s "ui/" folder.
void writeButtonPictures(const testsupport::TempDir& dir);

// Writes `text` as "ui/<file>" under `dir` and creates its object tree (uncached); null on failure.
GK::Object* createFromText(const testsupport::TempDir& dir, const std::string& file, const std::string& text);

class UIStageTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // Creates the description and adds the tree to the running scene; null on failure.
    GK::Object* show(const std::string& file, const std::string& text);
    // The left mouse button at a point in design (GL) coordinates, y up from the bottom edge.
    void press(float x, float y);
    void release(float x, float y);
    void click(float x, float y);
    // One turn of the main loop: actions step, the scene draws, the autorelease pool empties.
    void frame();

    testsupport::TempDir dir;
    std::unique_ptr<ge::GEViewShell> shell;
    ge::GEDirector* director = nullptr;
    ge::GEScene* scene = nullptr;
};

class UIDrawTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    GK::Object* show(const std::string& file, const std::string& text);
    // Draws one frame of the running scene (the view presents nothing, so the pixels stay readable).
    void frame();

    testsupport::TempDir dir;
    ge::GEDirector* director = nullptr;
    ge::GEScene* scene = nullptr;
    std::unique_ptr<ge::GEEGLViewProtocol> view;
};

template <typename T> T* find(GK::Object* root, const std::string& name) {
    if (root == nullptr) {
        return nullptr;
    }
    GK::Object* found = root->getName() == name ? root : root->findObjectByName(name, 1);
    return dynamic_cast<T*>(found);
}

} // namespace uitest
