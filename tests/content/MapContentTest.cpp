// The world map as a player meets it, played from a fresh writable folder with every tap pushed into
// SDL's event queue: the first level won, the completion panel's continue leads to the map with the
// progress applied; the first gate's dialog starts the next level; winning the gate's last level opens
// the next gate on the following map, once, through its glowing road and unlock effect; and the map
// after that shows the gate and its road as open.
#include "GameRunFixture.h"
#include "ScriptedPlayer.h"

#include "UIButton.h"
#include "UILabel.h"
#include "app/SystemEventIds.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "hud/Notice.h"
#include "scene/HeroPayScene.h"
#include "scene/MapScene.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace gamerun;

class MapContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
    }
    // Every achievement notice that showed, once per notice.
    void onFrame() override {
        if (ge::GEScene* scene = runningScene()) {
            for (GK::Object* notice : collect<GK::Object>(scene)) {
                if (notice->getName() == "achievement_info")
                    notices.insert(notice);
            }
        }
    }
    std::set<GK::Object*> notices;

    // The battle until either end, the hero bashing the ram whenever he can.
    // The battle to its end, played by one who reads the plot dialogs (the ram's lesson), bashes the ram
    // and builds on every site (the levels after the first are lost without).
    void fightToTheEnd(Battlefield* field) {
        scriptedplayer::ScriptedPlayer player(scriptedplayer::strongPlay());
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil(
            [&] {
                if (field->getMissionEnd().isPaused() && dialogs->getChildrenCount() > 0) {
                    tap(400, 240);
                    tap(400, 240);
                }
                player.act(*field);
                if (!sendTheHeroAtTheRam()) {
                    bashTheRamWhenReady();
                }
                return field->getMissionEnd().isMissionCompleted() || field->getMissionEnd().isMissionFailed();
            },
            200 * kFramesPerSecond));
    }
    // Level 1-1's scouts' report: one tap shows the whole text, the second closes it.
    void closeOpeningDialog(Battlefield* field) {
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
        tap(400, 240);
        tap(400, 240);
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
    }
    GK::Object* onMap(const std::string& name) const {
        MapLayer* map = MapLayer::getLive();
        return map != nullptr ? map->getContent()->findObjectByName(name, 1) : nullptr;
    }
    bool shownOnMap(const std::string& name) const {
        GK::Object* object = onMap(name);
        EXPECT_NE(object, nullptr) << name;
        return object != nullptr && object->isVisible();
    }
    int unlockEffectsOn(const std::string& button) const {
        int count = 0;
        for (GK::Object* object : collect<GK::Object>(onMap(button))) {
            count += object->getName() == "map_gate_unlock_effect" ? 1 : 0;
        }
        return count;
    }
    // The dialog's difficulty and start buttons on show stand apart from one another and inside its
    // board, whose frame they must not touch either.
    void expectButtonsApart(GK::Object* content) {
        GK::Object* board = content->findObjectByName("map_gate_select_board", 1);
        ASSERT_NE(board, nullptr);
        // The board as drawn: its widest picture.
        Rect frame;
        for (ge::GESprite* picture : collect<ge::GESprite>(board)) {
            const Rect r = worldRect(picture);
            if (r.right - r.left > frame.right - frame.left) {
                frame = r;
            }
        }
        ASSERT_GT(frame.right - frame.left, 100.0f);
        std::vector<Rect> shown;
        for (const char* name : {"gate_easy", "gate_normal", "gate_hard", "gate_start"}) {
            auto* button = dynamic_cast<GK::UIButton*>(content->findObjectByName(name, 1));
            if (button == nullptr || !contenttest::shownOnScreen(button) || button->getMenuItem() == nullptr) {
                continue;
            }
            const Rect r = worldRect(button->getMenuItem());
            EXPECT_TRUE(r.left >= frame.left + 4 && r.right <= frame.right - 4) << name << " " << r << " in " << frame;
            for (const Rect& other : shown) {
                EXPECT_FALSE(r.overlaps(other, -4.0f)) << name << " " << r << " meets " << other;
            }
            shown.push_back(r);
        }
    }
    // The first column of the frame, from the left, where a light text pixel lies within the rectangle;
    // -1 for none.
    static int leftmostInk(const contenttest::Picture& picture, const Rect& r) {
        for (int x = std::max(0, int(r.left)); x < std::min(picture.width, int(r.right)); ++x) {
            for (int y = std::max(0, int(kDesignHeight - r.top));
                 y < std::min(picture.height, int(kDesignHeight - r.bottom)); ++y) {
                const unsigned char* p = picture.pixel(x, y);
                if (p[0] + p[1] + p[2] > 600) {
                    return x;
                }
            }
        }
        return -1;
    }
    // Drawn, the chosen sub gate's description starts at the left edge of its name above it, as a
    // column of text beside the picture reads.
    void expectDescriptionUnderItsName(GK::Object* content) {
        Rect name;
        Rect description;
        for (auto [object, rect] : {std::pair{"sub_gate_name", &name}, std::pair{"gate_desc", &description}}) {
            const std::vector<ge::GELabelTTF*> labels = collect<ge::GELabelTTF>(content->findObjectByName(object, 1));
            ASSERT_FALSE(labels.empty()) << object;
            *rect = worldRect(labels.front());
        }
        const contenttest::Picture picture = shot();
        const int nameInk = leftmostInk(picture, name);
        const int descriptionInk = leftmostInk(picture, description);
        ASSERT_NE(nameInk, -1);
        ASSERT_NE(descriptionInk, -1);
        EXPECT_NEAR(descriptionInk, nameInk, 3) << "the description's first column against the name's";
    }
    // Every sub gate of the dialog that is still locked shows its lock over its grey mark, drawn in the
    // lock's gold where the lock stands, and one that is open shows none; the number of locked ones.
    int expectLocksOnLockedSubGates(GK::Object* content) {
        const contenttest::Picture picture = shot();
        int locked = 0;
        for (int number = 1; number <= 5; ++number) {
            const std::string n = std::to_string(number);
            GK::Object* entry = content->findObjectByName("map_entry_" + n, 1);
            if (entry == nullptr || !contenttest::shownOnScreen(entry)) {
                continue;
            }
            GK::Object* mark = content->findObjectByName("locked_mark_" + n, 1);
            GK::Object* lock = content->findObjectByName("locked_lock_" + n, 1);
            if (mark == nullptr || lock == nullptr) {
                ADD_FAILURE() << "sub gate " << n << " has no locked mark with a lock";
                continue;
            }
            const bool shut = contenttest::shownOnScreen(mark);
            EXPECT_EQ(contenttest::shownOnScreen(lock), shut) << "sub gate " << n;
            if (shut) {
                ++locked;
                const std::vector<ge::GESprite*> pictures = collect<ge::GESprite>(lock);
                if (pictures.empty()) {
                    ADD_FAILURE() << "sub gate " << n << ": the lock has no picture";
                    continue;
                }
                const ge::GEPoint centre = worldCentre(pictures.front());
                bool gold = false;
                for (int dy = -6; dy <= 6 && !gold; ++dy) {
                    for (int dx = -6; dx <= 6 && !gold; ++dx) {
                        const unsigned char* p = picture.pixel(int(centre.x) + dx, int(kDesignHeight - centre.y) + dy);
                        gold = p[0] > 170 && p[1] > 120 && p[2] < 90;
                    }
                }
                EXPECT_TRUE(gold) << "sub gate " << n << ": the lock is drawn at " << centre.x << ", " << centre.y;
            }
        }
        return locked;
    }
    // A tap on a gate's button, then on the dialog's start: the battle of the selected level.
    Battlefield* startFromGate(const std::string& gateButton) {
        GK::Object* gate = onMap(gateButton);
        EXPECT_NE(gate, nullptr);
        if (gate == nullptr) {
            return nullptr;
        }
        tap(worldCentre(gate));
        runFor(kFramesPerSecond);
        CommonDialog* dialog = MapLayer::getLive()->getGateDialog();
        EXPECT_NE(dialog, nullptr) << "the gate dialog opens";
        if (dialog == nullptr) {
            return nullptr;
        }
        expectButtonsApart(dialog->getContent());
        expectDescriptionUnderItsName(dialog->getContent());
        lockedSubGates = expectLocksOnLockedSubGates(dialog->getContent());
        GK::Object* start = dialog->getContent()->findObjectByName("gate_start", 1);
        EXPECT_NE(start, nullptr);
        tap(worldCentre(start));
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        return Battlefield::current();
    }

    // The locked sub gates the last gate dialog opened by startFromGate showed.
    int lockedSubGates = -1;
};

TEST_F(MapContentTest, FromTheFirstVictoryThroughTheGateDialogToTheNextGatesOpening) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    Battlefield* field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getLevelLoader().getKeys().name, "1-1");
    closeOpeningDialog(field);
    fightToTheEnd(field);
    ASSERT_TRUE(field->getMissionEnd().isMissionCompleted());
    continueToTheMap(field);

    // The won level moved the frontier on within the first gate; the second gate waits.
    PlayerInfo* player = PlayerInfo::getInstance();
    EXPECT_EQ(player->record().progressGate, 0);
    EXPECT_EQ(player->record().progressSubGate, 1);
    EXPECT_EQ(player->record().newProgressPending, 0);
    EXPECT_TRUE(shownOnMap("map_entry_1"));
    EXPECT_FALSE(shownOnMap("map_entry_2"));
    EXPECT_FALSE(shownOnMap("line_1"));
    EXPECT_FALSE(shownOnMap("map_entry_71"));
    auto* crystals = dynamic_cast<GK::UILabelBMFont*>(onMap("crystals"));
    ASSERT_NE(crystals, nullptr);
    ASSERT_NE(crystals->getCoreLabel(), nullptr);
    EXPECT_EQ(std::string(crystals->getCoreLabel()->getString()), std::to_string(player->getCrystals()));

    // The keep's place tells about the keep; a gate opened next shows its dialog without that notice
    // over it.
    GK::Object* keep = onMap("map_place_keep");
    ASSERT_NE(keep, nullptr);
    tap(worldCentre(keep));
    runFor(kFramesPerSecond / 2);
    ASSERT_NE(runningScene()->getChildByTag(Notice::kTag), nullptr) << "the keep's notice";
    tap(worldCentre(onMap("map_entry_1")));
    runFor(kFramesPerSecond / 2);
    ASSERT_NE(MapLayer::getLive()->getGateDialog(), nullptr);
    EXPECT_EQ(runningScene()->getChildByTag(Notice::kTag), nullptr) << "the notice went with the dialog's opening";
    CommonDialog::close();
    runFor(kFramesPerSecond / 2);

    // The first gate's dialog opens on the frontier's level, on normal (the first gate's only one).
    field = startFromGate("map_entry_1");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-2");
    EXPECT_EQ(lockedSubGates, 1) << "1-3 waits for 1-2";
    EXPECT_EQ(GameLib::getInstance()->difficulty, 1);
    fightToTheEnd(field);
    ASSERT_TRUE(field->getMissionEnd().isMissionCompleted()) << "level 1-2 is won";
    continueToTheMap(field);

    // The first gate's third level is next; its own play is the casters' test, here it is won at once.
    EXPECT_EQ(player->record().progressGate, 0);
    EXPECT_EQ(player->record().progressSubGate, 2);
    EXPECT_FALSE(shownOnMap("map_entry_2"));
    field = startFromGate("map_entry_1");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLevelLoader().getKeys().name, "1-3");
    EXPECT_EQ(lockedSubGates, 0);
    ASSERT_TRUE(raiseSystem(SETID_COMPLETE_MISSION));
    ASSERT_TRUE(field->getMissionEnd().isMissionCompleted());
    continueToTheMap(field);

    // The second gate opened: the glowing road plays its opening, which shows the gate's button with
    // its unlock effect; the plain road waits for the next map.
    EXPECT_EQ(player->record().progressGate, 1);
    EXPECT_EQ(player->record().progressSubGate, 0);
    EXPECT_EQ(GameLib::getInstance()->newGateOpened, 0);
    ASSERT_TRUE(runUntil([&] { return unlockEffectsOn("map_entry_2") == 1; }, 3 * kFramesPerSecond));
    EXPECT_TRUE(shownOnMap("map_entry_2"));
    EXPECT_TRUE(shownOnMap("aline_1"));
    EXPECT_FALSE(shownOnMap("line_1"));
    EXPECT_TRUE(shownOnMap("map_entry_71")) << "the optional gate opens with the second";

    // Back through the main menu: the second gate stands open, without a second opening.
    GK::Object* home = onMap("btn_home");
    ASSERT_NE(home, nullptr);
    tap(worldCentre(home));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 5 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond))
        << "state " << game->getCurrentState();
    EXPECT_TRUE(shownOnMap("map_entry_2"));
    EXPECT_TRUE(shownOnMap("line_1"));
    EXPECT_FALSE(shownOnMap("aline_1"));
    EXPECT_EQ(unlockEffectsOn("map_entry_2"), 0);

    // The map's hero button leads to the shop, where the crystals won buy a hero, who is chosen.
    const int heroId = 3;
    GK::Object* heroButton = onMap("btn_hero");
    ASSERT_NE(heroButton, nullptr);
    tap(worldCentre(heroButton));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateHeroPay); }, 5 * kFramesPerSecond));
    HeroPayLayer* shop = HeroPayLayer::getLive();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(player->record().heroState[heroId], HeroPayLayer::kStateForSale) << "the victories opened it";
    GK::Object* cell = shop->getCell(GameLib::getInstance()->getHeroIndex(heroId) + 1);
    ASSERT_NE(cell, nullptr);
    tap(worldCentre(cell));
    GK::Object* buy = findNamed(runningScene(), "unlock_button");
    ASSERT_TRUE(buy != nullptr && buy->isVisible());
    tap(worldCentre(buy));
    EXPECT_EQ(player->record().heroState[heroId], HeroPayLayer::kStateOwned);
    EXPECT_EQ(player->record().selectedHero, heroId);

    // Back on the map, the second gate's battle starts with that hero.
    GK::Object* back = findNamed(runningScene(), "btn_back");
    ASSERT_NE(back, nullptr);
    tap(worldCentre(back));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 5 * kFramesPerSecond));
    field = startFromGate("map_entry_2");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getHero(), nullptr);
    EXPECT_EQ(field->getHero()->getTypeName(), "hero_brawler.tmd");

    // Achievements reached on the way were each granted once, each with its notice.
    int reached = 0;
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements())
        reached += player->record().achievementReached[record.index] != 0 ? 1 : 0;
    EXPECT_GE(reached, 1) << "three won levels reach an achievement";
    EXPECT_EQ(static_cast<int>(notices.size()), reached);

    // What a restart of the game reads from the slot holds all of it.
    PlayerRecord stored{};
    ASSERT_EQ(PlayerInfo::readSlotRecord(1, stored), PlayerInfo::SlotFile::kRecord);
    EXPECT_EQ(stored.progressGate, 1);
    EXPECT_EQ(stored.heroState[heroId], HeroPayLayer::kStateOwned);
    EXPECT_EQ(stored.selectedHero, heroId);
    EXPECT_EQ(stored.crystals, player->getCrystals());
    EXPECT_EQ(
        std::memcmp(stored.achievementReached, player->record().achievementReached, sizeof(stored.achievementReached)),
        0);
}

} // namespace
