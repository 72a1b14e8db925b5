#pragma once
// The world map and its gate dialog under test: a started Game over a small data folder (every other
// screen a recording scene), a fresh save in slot 1 of a temporary writable folder, small map and
// dialog descriptions compiled the way the content build compiles them, and helpers that show the map
// and raise "map_event" events.

#include "DirectorFixture.h"
#include "DescriptionCompiler.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordingGameScene.h"
#include "SystemInfo.h"
#include "TMDDescribe.h"
#include "VideoRecorder.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/LanguageText.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "nodes/GEScene.h"
#include "platform/GEUserDefault.h"
#include "scene/MapScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace maptest {

using gametest::CDText;

inline GK::EventData mapEvent(int id, std::map<std::string, std::string> properties = {}) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = "map_event";
    event.properties = std::move(properties);
    return event;
}

inline CDText sprite(const std::string& name, const std::string& extra = "") {
    CDText text{"Sprite", {{"name", name}, {"path", "../ui/b.png"}}, {}};
    if (!extra.empty()) {
        text.set("visible", extra);
    }
    return text;
}

inline CDText button(const std::string& name, std::vector<CDText> children = {}) {
    return CDText{"UIButton",
                  {{"name", name},
                   {"src_x", "100"},
                   {"src_y", "100"},
                   {"button_normal", "../ui/b.png"},
                   {"button_selected", "../ui/b.png"},
                   {"button_disable", "../ui/b.png"}},
                  std::move(children)};
}

inline CDText label(const std::string& name) {
    return CDText{"UILabelTTF", {{"name", name}, {"text", "-"}, {"font_name", "font1"}, {"font_size", "12"}}, {}};
}

// The buttons the map requires, the badges it shows by the news bits.
inline std::vector<std::string> serviceButtons() {
    return {"btn_share_91",        "btn_forum_91",      "btn_redeemcode_91", "btn_follow_91",
            "btn_home_gamecenter", "btn_redeemcode",    "btn_share_sina",    "btn_share_twitter",
            "btn_share_facebook",  "btn_appstore_vote", "btn_watch_video"};
}

// What the map description holds; each part can be left out.
struct MapParts {
    bool animatedLine1 = true;
    std::vector<std::string> badges = {"news_event_hero",    "news_event_unlock",      "news_event_guardtower",
                                       "news_event_gallery", "news_event_achievement", "news_event_store"};
    std::vector<std::string> buttons = serviceButtons();
};

// The map: gate buttons 1 to 3 and the optional gate's 71, the roads "line_1" and "line_2", the
// glowing "aline_1" (hidden) whose trigger shows it and raises the unlock effect on gate 2's button.
inline CDText mapDescription(const MapParts& parts = {}) {
    CDText window{"UIWindow",
                  {{"name", "map_menu"}},
                  {button("map_entry_1"), button("map_entry_2"), button("map_entry_3"), button("map_entry_71")}};
    for (const std::string& name : parts.buttons) {
        window.children.push_back(button(name));
    }
    CDText root{"Root", {{"name", "map"}}, {sprite("line_1"), sprite("line_2")}};
    if (parts.animatedLine1) {
        CDText animated = sprite("aline_1", "0");
        animated.children.push_back(CDText{
            "Trigger",
            {{"trigger_name", "gate_first_unlock"}},
            {CDText{
                "ActionGroup",
                {},
                {CDText{"Action", {{"action_type", "visible"}, {"enable", "true"}}, {}},
                 CDText{
                     "Action",
                     {{"action_type", "event"}, {"event_id", "1011"}, {"event_target", "map_event"}, {"map_id", "2"}},
                     {}}}}}});
        root.children.push_back(animated);
    }
    for (const std::string& badge : parts.badges) {
        root.children.push_back(sprite(badge));
    }
    root.children.push_back(window);
    return root;
}

// The gate dialog: the five sub-gate buttons with their inner objects, the labels, the screenshot
// holder and the difficulty buttons.
inline CDText gateDialogDescription() {
    CDText window{"UIWindow", {{"name", "gate_window"}}, {}};
    for (int n = 1; n <= 5; ++n) {
        const std::string number = std::to_string(n);
        window.children.push_back(button(
            "map_entry_" + number,
            {CDText{"Group", {{"name", "star_group_" + number}}, {}}, sprite("gate_finished_bg_" + number, "0"),
             label("number_" + number), sprite("select_effect_" + number, "0"), sprite("locked_mark_" + number, "0")}));
    }
    for (const char* name : {"gate_easy", "gate_normal", "gate_hard"}) {
        window.children.push_back(button(name));
    }
    for (const char* name : {"gate_name", "sub_gate_name", "gate_desc", "easy_reward_crystals",
                             "normal_reward_crystals", "hard_reward_crystals"}) {
        window.children.push_back(label(name));
    }
    window.children.push_back(CDText{"Group", {{"name", "gate_screenshot"}}, {}});
    return CDText{"Root", {{"name", "map_gate_select"}}, {window}};
}

// A sub gate with its own name, tips and rewards; its levels are "gate/<gate>-<n>.level".
inline CDText subGate(int gate, int n, const std::string& tips = "t", int reward = 2) {
    const std::string level = "gate/" + std::to_string(gate) + "-" + std::to_string(n) + ".level";
    return CDText{"SubGate",
                  {{"name", "Level " + std::to_string(gate) + "-" + std::to_string(n)},
                   {"easy", level},
                   {"normal", level},
                   {"hard", level},
                   {"desc", "Description " + std::to_string(n)},
                   {"tips", tips},
                   {"screenshot", "ui/shot.png"},
                   {"easy_reward_crystals", std::to_string(reward)},
                   {"normal_reward_crystals", std::to_string(reward)},
                   {"hard_reward_crystals", std::to_string(reward)}},
                  {}};
}

inline CDText gate(int index, int unlockNeedLevel, std::vector<CDText> subGates, bool optional = false) {
    return CDText{"Gate",
                  {{"gate_index", std::to_string(index)},
                   {"sub_gate_cnt", std::to_string(subGates.size())},
                   {"gate_name", "Gate " + std::to_string(index)},
                   {"unlock_need_level", std::to_string(unlockNeedLevel)},
                   {"is_optional_gate", optional ? "true" : "false"}},
                  std::move(subGates)};
}

// Gates 0 (two levels), 1 (five), 2 (three, opened only from progress 3 on) and the optional gate 70.
inline CDText mapData() {
    return CDText{"Map",
                  {},
                  {gate(1, 1, {subGate(1, 1), subGate(1, 2)}),
                   gate(2, 2,
                        {subGate(2, 1, "Watch the river"), subGate(2, 2, " \t\r "), subGate(2, 3, "", 25),
                         subGate(2, 4), subGate(2, 5)}),
                   gate(3, 4, {subGate(3, 1), subGate(3, 2), subGate(3, 3)}), gate(71, 2, {subGate(71, 1)}, true)}};
}

class MapFixture : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        ge::GEUserDefault::purgeSharedUserDefault();
        gametest::registerRecordingScenes();
        Game::registerScene(Game::kStateMap, [] { return static_cast<IGameScene*>(new MapScene()); });
        data.install();
        data.writeEncoded("ui/b.png", imagefixtures::encodeSolidPng(8, 8, 0, 0, 255));
        data.writeEncoded("ui/shot.png", imagefixtures::encodeSolidPng(16, 10, 0, 255, 0));
        data.writeEncoded("ui/star.png", imagefixtures::encodeSolidPng(6, 6, 255, 0, 0));
        data.writeEncoded("cfg/map.data", mapData().str());
        writeTMD("logo/map.TMD", mapDescription());
        writeTMD("logo/map_gate_select.TMD", gateDialogDescription());
        writeTMD("logo/gate_tips.TMD", CDText{"Root", {{"name", "gate_tips_panel"}}, {label("gate_tips")}});
        writeTMD("logo/map_gate_unlock_effect.TMD", CDText{"Root", {{"name", "unlock_effect"}}, {}});
        writeTMD("logo/common_tmd_dlg.TMD", CDText{"Root",
                                                   {{"name", "common_tmd_dlg"}},
                                                   {CDText{"UIWindow", {{"name", "w"}}, {label("ID_INFORMATION")}}}});
        ASSERT_TRUE(game.onInit()) << game.getInitFailure();
        saved = gameSettings();
        gameSettings().vote_duration = 900;
        gameSettings().vote_reward = 20;
        gameSettings().appstore_appid = "123";
        gameSettings().duration_refresh_crystals = 0.5f;
        LanguageText* texts = LanguageText::getInstance();
        texts->setText(10304, "Rate us?");
        texts->setText(10305, "Now");
        texts->setText(10306, "Never");
        texts->setText(10324, "Later");
        texts->setText(10044, "Thanks: %d crystals");
        player->setSlot(1);
        player->reset();
        lib->resetSelection();
        // Nothing is asked unless a case says so.
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setReachability(0);
        VideoRecorder::getInstance()->reset();
        director->runWithScene(game.getCurrentScene()->getScene());
        frameAt(0.0);
    }
    void TearDown() override {
        gameSettings() = saved;
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setUrlOpener(nullptr);
        ge::GEUserDefault::purgeSharedUserDefault();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }

    // Compiles CD text into the binary description file `path`, the way the content build does.
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }
    void rewriteMap(const MapParts& parts) {
        writeTMD("logo/map.TMD", mapDescription(parts));
        GK::TMD::clearCache(1);
    }

    // The game goes to the map (from another screen when it shows the map already) and the map runs.
    MapLayer* showMap() {
        if (game.getCurrentState() == Game::kStateMap) {
            game.changeState(Game::kStateMain);
            runUntilShown();
        }
        game.changeState(Game::kStateMap);
        runUntilShown();
        // The actions the build started (triggers among them) take their first steps.
        frameAt(now + 0.125);
        frameAt(now + 0.125);
        return MapLayer::getLive();
    }
    // Frames until the current screen runs (a transition to it has ended).
    void runUntilShown() {
        for (int i = 0; i < 40 && director->getRunningScene() != game.getCurrentScene()->getScene(); ++i) {
            frameAt(now + 0.125);
        }
        EXPECT_EQ(director->getRunningScene(), game.getCurrentScene()->getScene());
    }
    GK::Object* onMap(const std::string& name) const {
        MapLayer* layer = MapLayer::getLive();
        return layer != nullptr && layer->getContent() != nullptr ? layer->getContent()->findObjectByName(name, 1)
                                                                  : nullptr;
    }
    GK::Object* inDialog(const std::string& name) const {
        MapLayer* layer = MapLayer::getLive();
        CommonDialog* dialog = layer != nullptr ? layer->getGateDialog() : nullptr;
        return dialog != nullptr ? dialog->getContent()->findObjectByName(name, 1) : nullptr;
    }
    static bool raise(int id, std::map<std::string, std::string> properties = {}) {
        return GK::dispatchEvent(-1, mapEvent(id, std::move(properties)));
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    Game game;
    GameSettings saved;
    GameLib* lib = GameLib::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
};

} // namespace maptest
