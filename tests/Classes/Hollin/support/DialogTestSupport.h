#pragma once
// Helpers of the dialog tests: a running scene whose game layer and engine menu count the touches
// that reach them, touches sent through the engine's dispatcher, the small descriptions the dialogs
// load and a receiver that records the button events they raise.

#include "BattlefieldTestSupport.h"
#include "DirectorFixture.h"
#include "EventReceiver.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "base/GESet.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GEMenu.h"
#include "text/GEMenuItem.h"

#include <string>
#include <vector>

namespace dialogtest {

// A layer below every dialog: counts the touches it is given (all-at-once handler at priority 0).
class CountingLayer : public ge::GELayer {
public:
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        return ge::finishCreate(layer, layer->init());
    }
    bool init() override {
        if (!ge::GELayer::init()) {
            return false;
        }
        setTouchEnabled(true);
        return true;
    }
    void geTouchesBegan(ge::GESet*, ge::GEEvent*) override { ++began; }
    void geTouchesEnded(ge::GESet*, ge::GEEvent*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// An engine menu item of 100 x 100 below every dialog (priority -128): counts its selections.
class CountingItem : public ge::GEMenuItem {
public:
    static CountingItem* create() {
        auto* item = new CountingItem();
        if (!item->initWithTarget(nullptr, nullptr)) {
            item->release();
            return nullptr;
        }
        item->autorelease();
        item->setContentSize(ge::GESize(100.0f, 100.0f));
        return item;
    }
    void selected() override {
        ge::GEMenuItem::selected();
        ++selections;
    }
    int selections = 0;
};

// Records the events raised at "dialog_test": the id and the sender.
class RecordingReceiver : public GK::IEventReceiver {
public:
    RecordingReceiver() { registerReceiver("dialog_test"); }
    bool onEvent(int sender, const GK::EventData& event) override {
        ids.push_back(event.eventId);
        senders.push_back(sender);
        return true;
    }
    std::vector<int> ids;
    std::vector<int> senders;
};

// A button of a 200 x 100 picture at (x, y) of its window raising `eventId` at `target`.
inline std::string buttonCD(const std::string& name, int x, int y, int eventId, const std::string& target) {
    return "<begin=UIButton>\nname=" + name + "\nsrc_x=" + std::to_string(x) + "\nsrc_y=" + std::to_string(y) +
           "\nbutton_normal=./b.png\nbutton_selected=./b.png\nbutton_disable=./b.png\n"
           "<begin=UIEvent>\nui_event=click\nevent_id=" +
           std::to_string(eventId) + "\nevent_target=" + target + "\n<end>\n<end>\n";
}

// The common message box: "ID_CLOSE" (event 1), "ID_OK" (2) at "dialog_test" and "ID_CANCEL" raising
// 44944 at "system", in that order one over another at the window's centre, and the label
// "ID_INFORMATION". `without` leaves one of the four out.
inline std::string messageBoxCD(const std::string& without = "") {
    std::string text = "<begin=Root>\nname=message_box\n<begin=UIWindow>\nname=box\nsrc_x=400\nsrc_y=240\n";
    if (without != "ID_CLOSE") {
        text += buttonCD("ID_CLOSE", 0, 0, 1, "dialog_test");
    }
    if (without != "ID_OK") {
        text += buttonCD("ID_OK", 0, 0, 2, "dialog_test");
    }
    if (without != "ID_CANCEL") {
        text += buttonCD("ID_CANCEL", 0, 0, 44944, "system");
    }
    if (without != "ID_INFORMATION") {
        text += "<begin=UILabelTTF>\nname=ID_INFORMATION\ntext=placeholder\nfont_name=interface\nfont_size=20\n"
                "src_y=-120\n<end>\n";
    }
    if (without != "ID_TAP_HINT") {
        text += "<begin=UILabelTTF>\nname=ID_TAP_HINT\ntext=tap\nfont_name=interface\nfont_size=14\n"
                "src_y=-150\n<end>\n";
    }
    return text + "<end>\n<end>\n";
}

// A running scene holding a counting layer and a counting menu item centred on (kMenuX, kMenuY);
// dialogs go on top of it.
class DialogFixture : public testsupport::DirectorFixture {
protected:
    static constexpr float kMenuX = 700.0f;
    static constexpr float kMenuY = 400.0f;

    void SetUp() override {
        DirectorFixture::SetUp();
        for (const char* folder : {"dialogs/", "logo/"}) {
            root.write(std::string(folder) + "b.png", imagefixtures::encodeSolidPng(200, 100, 200, 200, 200));
        }
        scene = ge::GEScene::create();
        layer = CountingLayer::create();
        item = CountingItem::create();
        ge::GEMenu* menu = ge::GEMenu::create(item, nullptr);
        menu->setPosition(0.0f, 0.0f);
        item->setPosition(kMenuX, kMenuY);
        scene->addChild(layer);
        scene->addChild(menu);
        director->runWithScene(scene);
        frameAt(0.0);
    }
    void TearDown() override {
        for (ge::GETouch*& touch : m_touches) {
            if (touch != nullptr) {
                touch->release();
                touch = nullptr;
            }
        }
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }

    // One phase (a ge::GETouchType) of finger `finger` at the scene point (x, y).
    void send(unsigned int phase, float x, float y, int finger = 0) {
        ge::GETouch*& touch = m_touches[finger];
        if (touch == nullptr) {
            touch = new ge::GETouch();
        }
        touch->setTouchInfo(finger, x, kHeight - y);
        ge::GESet* set = new ge::GESet();
        set->addObject(touch);
        ge::GEDirector::sharedDirector()->getTouchDispatcher()->touches(set, nullptr, phase);
        set->release();
        if (phase == ge::GETOUCHENDED || phase == ge::GETOUCHCANCELLED) {
            touch->release();
            touch = nullptr;
        }
    }
    void tap(float x, float y) {
        send(ge::GETOUCHBEGAN, x, y);
        send(ge::GETOUCHENDED, x, y);
    }
    // Whether anything below the dialogs saw a touch.
    bool belowTouched() const { return layer->began + layer->ended + item->selections > 0; }

    battletest::ResourceRoot root;
    ge::GEScene* scene = nullptr;
    CountingLayer* layer = nullptr;
    CountingItem* item = nullptr;

private:
    ge::GETouch* m_touches[2] = {nullptr, nullptr};
};

} // namespace dialogtest
