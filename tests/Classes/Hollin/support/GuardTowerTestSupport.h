#pragma once
// The tower shop's test fixture: a small data folder with solid pictures, a shop description with
// the cells, slots and named parts the shop needs (one part can be left out), a table of towers, a
// fresh save in slot 1, and touches sent through the engine's dispatcher in design points.

#include "DesignTouch.h"
#include "GameScreenFixture.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordArrangement.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "app/Game.h"
#include "base/GESet.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "scene/GuardTowerScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace guardtowertest {

using gametest::CDText;

// Where the description puts cell n (1..10) and slot n (1..5), in design points from the bottom left.
inline ge::GEPoint cellCentre(int number) {
    const int i = number - 1;
    return ge::GEPoint(60.0f + 100.0f * (i % 5), i < 5 ? 380.0f : 290.0f);
}
inline ge::GEPoint slotCentre(int number) {
    return ge::GEPoint(60.0f + 100.0f * (number - 1), 160.0f);
}
// Picture sizes and colours of the fixture.
constexpr int kIconSize = 30;  // "ui/t.png", green
constexpr int kFrameSize = 40; // the slot frame, dark grey
constexpr int kLockSize = 10;  // yellow
constexpr int kMarkSize = 8;   // the in-a-slot mark, blue

inline CDText button(const std::string& name, int eventId, int x) {
    return gametest::clickButton(name, x, 40, eventId, GuardTowerEvent::kReceiverName);
}

inline CDText label(const std::string& name) {
    return CDText{"UILabelTTF",
                  {{"name", name},
                   {"src_x", "600"},
                   {"src_y", "420"},
                   {"text", "-"},
                   {"font_name", "interface"},
                   {"font_size", "14"},
                   {"h_align", "left"},
                   {"v_align", "top"}},
                  {}};
}

inline CDText group(const std::string& name, int x = 700, int y = 300) {
    return CDText{"Group", {{"name", name}, {"src_x", std::to_string(x)}, {"src_y", std::to_string(y)}}, {}};
}

// A trigger that counts its runs: it raises "guard_tower_test" event `id`.
inline CDText countingTrigger(const std::string& name, int id) {
    return CDText{
        "Trigger",
        {{"trigger_name", name}},
        {CDText{
            "ActionGroup",
            {},
            {CDText{"Action",
                    {{"action_type", "event"}, {"event_id", std::to_string(id)}, {"event_target", "guard_tower_test"}},
                    {}}}}}};
}

// The shop's description; `without` leaves one named part out.
inline CDText shopDescription(const std::string& without = "") {
    CDText root{"Root", {{"name", "shop"}}, {}};
    const auto add = [&](const std::string& name, CDText child) {
        if (name != without) {
            root.children.push_back(child);
        }
    };
    for (int n = 1; n <= 10; ++n) {
        const ge::GEPoint at = cellCentre(n);
        add("s" + std::to_string(n), group("s" + std::to_string(n), int(at.x), int(at.y)));
    }
    for (int n = 1; n <= 5; ++n) {
        const ge::GEPoint at = slotCentre(n);
        add("d" + std::to_string(n), group("d" + std::to_string(n), int(at.x), int(at.y)));
    }
    add("header", group("header", 650, 300));
    add("crystals", group("crystals"));
    add("crystals_righttop", group("crystals_righttop"));
    for (const char* name : {"crystals_need", "description", "crystals_total_cnt", "drag_hint"}) {
        add(name, label(name));
    }
    for (int i = 0; i < 4; ++i) {
        add("attr_" + std::to_string(i), group("attr_" + std::to_string(i), 600, 250 - 20 * i));
    }
    add("select_effect", group("select_effect"));
    root.children.push_back(countingTrigger("begin_drag_trigger", 1));
    root.children.push_back(countingTrigger("end_drag_trigger", 2));
    root.children.push_back(countingTrigger("drag_out_trigger", 3));
    CDText window{"UIWindow", {{"name", "menu"}}, {}};
    int x = 560;
    for (const auto& b : std::vector<std::pair<std::string, int>>{{"buy_button", 3},
                                                                  {"already_unlock_button", 3},
                                                                  {"waiting_for_unlock", 3},
                                                                  {"pre_page", 1},
                                                                  {"next_page", 2}}) {
        if (b.first != without) {
            window.children.push_back(button(b.first, b.second, x));
        }
        x += 25;
    }
    root.children.push_back(window);
    return root;
}

// Towers with ids 1..count (id 1 first); `adjust` changes each record before it is written.
inline CDText towerTable(int count, const std::function<void(int, CDText&)>& adjust = nullptr) {
    CDText table = gametest::defaultGameData();
    std::vector<CDText> kept;
    for (const CDText& child : table.children) {
        if (child.type != "Tower") {
            kept.push_back(child);
        }
    }
    table.children = kept;
    for (int id = 1; id <= count; ++id) {
        CDText tower = gametest::towerRecord(id, 0);
        tower.set("cost", "40");
        tower.set("red_stone_cost", "7");
        if (adjust) {
            adjust(id, tower);
        }
        table.children.push_back(tower);
    }
    return table;
}

// Counts the runs of the shop's three drag triggers.
class TriggerCounter : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        if (event.eventId >= 1 && event.eventId <= 3) {
            ++runs[event.eventId - 1];
        }
        return true;
    }
    int runs[3] = {0, 0, 0}; // begin, end, drag out
};

class GuardTowerFixture : public testsupport::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        Game::registerScene(Game::kStateGuardTower, [] { return static_cast<IGameScene*>(new GuardTowerScene()); });
        const auto solid = [this](const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
            data.writeEncoded(path, imagefixtures::encodeSolidPng(w, h, r, g, b));
        };
        solid("ui/t.png", kIconSize, kIconSize, 0, 200, 0);
        solid("ui/tb.png", 60, 60, 200, 0, 0);
        solid("ui/slot.png", kFrameSize, kFrameSize, 40, 40, 40);
        solid("ui/lock.png", kLockSize, kLockSize, 250, 250, 0);
        solid("ui/select.png", kMarkSize, kMarkSize, 0, 0, 250);
        solid("logo/b.png", 20, 20, 200, 200, 200);
        for (const char* key : {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"}) {
            solid(std::string("ui/attr_") + key + ".png", 8, 8, 100, 100, 100);
        }
        data.config().set("COMMON_LOCK", "ui/lock.png");
        data.config().set("GUARDTOWER_SLOT", "ui/slot.png");
        data.config().set("GUARDTOWER_SELECT", "ui/select.png");
        data.config().set("duration_refresh_crystals", "0.5");
        data.writeConfig();
        writeShop(shopDescription());
        triggers.registerReceiver("guard_tower_test");
    }
    void TearDown() override {
        triggers.unregisterReceiver();
        closeGame();
        Game::registerScene(Game::kStateGuardTower, nullptr);
        GameScreenFixture::TearDown();
    }

    void writeShop(const CDText& shop) {
        data.writeEncoded(GuardTowerLayer::kContentPath, shop.str());
        data.writeEncoded(GuardTowerLayer::kPurchaseEffectPath,
                          CDText{"Root", {{"name", "purchase_effect"}}, {}}.str());
        data.writeEncoded(CommonDialog::kCrystalShopPromptFile,
                          CDText{"Root", {{"name", "prompt"}}, {CDText{"UIWindow", {{"name", "w"}}, {}}}}.str());
        data.install();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }

    // Starts the game over `towers` with a new game in slot 1; `prepare` changes the record before the
    // shop opens. The shop's layer, or null when it was not built.
    GuardTowerLayer* openShop(const CDText& towers, const std::function<void(PlayerRecord&)>& prepare = nullptr) {
        return openWithTables(towers, Game::kStateGuardTower, prepare) ? GuardTowerLayer::getLive() : nullptr;
    }
    // One touch phase at the design point `at` (origin bottom left) through the touch dispatcher.
    void touch(unsigned int phase, const ge::GEPoint& at) { gametest::touchAtDesignPoint({phase}, at); }
    // A finger put down at `from`, moved to `to` and lifted there.
    void drag(const ge::GEPoint& from, const ge::GEPoint& to) {
        touch(ge::GETOUCHBEGAN, from);
        touch(ge::GETOUCHMOVED, to);
        touch(ge::GETOUCHENDED, to);
    }
    // Frames until every flight has landed.
    void land() {
        for (int i = 0; i < 6; ++i) {
            frameAt(now + 0.05);
        }
    }
    bool raise(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = GuardTowerEvent::kReceiverName;
        return GK::dispatchEvent(-1, event);
    }
    std::vector<int> slots() const {
        return std::vector<int>(player->record().towerSlots, player->record().towerSlots + 5);
    }

    TriggerCounter triggers;
};

} // namespace guardtowertest
