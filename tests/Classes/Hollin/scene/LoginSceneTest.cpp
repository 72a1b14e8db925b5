// The save slot screen over small slot files: used, empty and damaged slots with their marks and
// summaries (held to the campaign's last level), the delete with its confirmation, which removes only
// that slot's files, and the record in memory, which neither the screen nor a delete changes, so that
// a later save touches no other slot's file.
#include "scene/LoginScene.h"

#include "DirectorFixture.h"
#include "DescriptionCompiler.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "SystemInfo.h"
#include "TMDDescribe.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/Game.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"
#include "scene/GameScenes.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"
#include "data/Rewards.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>

using testsupport::arrange;

namespace {

using gametest::CDText;

// One picture serves all three button states. SetUp writes it as logo/b.png, in the same folder as
// the screen's own description.
CDText loginButton(const std::string& name) {
    return CDText{"UIButton",
                  {{"name", name},
                   {"src_x", "100"},
                   {"src_y", "100"},
                   {"button_normal", "./b.png"},
                   {"button_selected", "./b.png"},
                   {"button_disable", "./b.png"}},
                  {}};
}

// The label starts as "-", so a summary the screen never filled in reads as "-" and cannot pass
// for a number.
CDText loginLabel(const std::string& name) {
    return CDText{"UILabelTTF", {{"name", name}, {"text", "-"}, {"font_name", "font1"}, {"font_size", "12"}}, {}};
}

std::string loginLabelText(GK::Object* root, const std::string& name) {
    auto* found = root ? dynamic_cast<GK::UILabelTTF*>(root->findObjectByName(name, 1)) : nullptr;
    return found ? found->getCoreLabel()->getString() : "<none>";
}

// Tells only whether the path can be found, not what it holds. Tests that care about the contents
// compare the bytes as well.
bool slotFileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed before
// the function returns and the next read sees all the bytes.
void writeSlotBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class LoginSceneTest : public testsupport::DirectorFixture {
protected:
    // The folders and descriptions must be in place before a test calls open(). A failed assertion
    // on the game or map data ends the set-up, and the test body is then not run.
    void SetUp() override {
        DirectorFixture::SetUp();
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        registerGameScenes();
        data.install();
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
        ASSERT_TRUE(GameLib::getInstance()->initMap("cfg/map.data")); // gate 1: two levels, gate 2: one
        // A picture of 2 by 2 pixels with four bytes each makes the 16 bytes of 255: opaque white.
        data.writeEncoded("logo/b.png", imagefixtures::encodeRgbaPng(2, 2, std::vector<uint8_t>(16, 255)));
        // Nothing is left out, so the standard screen has all nine buttons. A test that wants a
        // broken screen writes the description again.
        writeScreen({});
        writeTMD(SlotInfoGroup::kFile,
                 CDText{"Root",
                        {{"name", "record"}},
                        {loginLabel("label_gate"), loginLabel("label_sub_gate"), loginLabel("label_crystals")}});
        // A bare root is enough here, since the tests ask only whether the confirmation is open
        // and raise its answers as events.
        writeTMD(LoginLayer::kConfirmDeleteFile, CDText{"Root", {{"name", "confirm"}}, {}});
    }
    // The dialog and the scene go while the director is still up. Left to the member's destructor,
    // the scene would outlive the base fixture's TearDown.
    void TearDown() override {
        CommonDialog::close();
        scene.reset();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }
    // The cache is cleared after each write, or a later open() could build the screen from the
    // description parsed before.
    void writeTMD(const std::string& path, const CDText& text) {
        ASSERT_TRUE(data.writeDescription(path, text));
        GK::TMD::clearCache(1);
    }
    // The screen's description without the objects named in `leftOut`.
    void writeScreen(const std::vector<std::string>& leftOut) {
        CDText window{"UIWindow", {{"name", "slots"}}, {}};
        CDText root{"Root", {{"name", "login"}}, {}};
        for (int slot = 1; slot <= 3; ++slot) {
            for (const char* pattern : {"slot_%d", "delete_slot_%d", "new_game_slot_%d"}) {
                // For slot 2 the patterns give slot_2, delete_slot_2 and new_game_slot_2. A name
                // in the list is skipped on its own, so the slot's other buttons stay.
                const std::string name = GK::stringFormat(pattern, slot);
                if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) {
                    window.children.push_back(loginButton(name));
                }
            }
            // The damaged mark starts hidden, so a test that finds it visible knows that the
            // screen turned it on.
            root.children.push_back(
                CDText{"Group", {{"name", "damaged_slot_" + std::to_string(slot)}, {"visible", "0"}}, {}});
        }
        // The window is copied into the root, so this has to wait until the loop has added all its
        // buttons.
        root.children.insert(root.children.begin(), window);
        writeTMD("logo/login.TMD", root);
    }
    // Saves a record with this frontier and these crystals in `slot`.
    void writeSlot(int slot, int gate, int subGate, int crystals) {
        // This goes through the player's own record: afterwards the player is in this slot with
        // these values in memory. A test that needs another current slot must set it after its
        // last call.
        player->setSlot(slot);
        // Starts from a fresh record, so nothing from the slot written before is carried into this
        // one.
        player->reset();
        {
            // The arrangement lives in its own block and has ended by the time the record is
            // written below.
            testsupport::RecordArrangement arranged(player);
            arranged->progressGate = gate;
            arranged->progressSubGate = subGate;
            arranged->crystals = crystals;
        }
        ASSERT_TRUE(testsupport::writeRecord(player));
    }
    // Writes the file directly, so unlike writeSlot it leaves the player's slot and record as they
    // were.
    void writeDamagedSlot(int slot) { writeSlotBytes(PlayerInfo::savePathOfSlot(slot), "not a record"); }
    // Builds the screen the way the game does and runs one frame. The new scene is created before
    // the old one is deleted, because reset() takes it as an argument. Null means that no login
    // scene came out, and the fixture then holds no scene at all.
    LoginLayer* open() {
        scene.reset(Game::createGameScene(Game::kStateLogin));
        auto* login = dynamic_cast<LoginScene*>(scene.get());
        if (login == nullptr) {
            return nullptr;
        }
        director->runWithScene(login->getScene());
        frameAt(0.1);
        return login->getLayer();
    }
    // The record in memory, as a byte block.
    std::string memory() const {
        // Compares every byte of the record, so a change to a field no test names is noticed too.
        // The string is a copy and keeps the state of the moment it was taken.
        return std::string(reinterpret_cast<const char*>(&player->record()), sizeof(PlayerRecord));
    }
    // Sends the event through the dispatcher, as a button would, and returns whether it was
    // handled. Handled does not mean that anything was done: a confirmation nobody asked for also
    // gives true.
    static bool loginEvent(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = LoginEvent::kName;
        return GK::dispatchEvent(-1, event);
    }
    // A slot can have a second file in the documents folder, apart from its save path. A delete
    // has to remove both.
    std::string documentsRecord(int slot) const {
        return SystemInfo::getInstance()->getDocumentsPath() + "Record_" + std::to_string(slot) + ".data";
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
    // Owns the scene on show; open() replaces it and TearDown drops it.
    std::unique_ptr<IGameScene> scene;
};

TEST_F(LoginSceneTest, UsedEmptyAndDamagedSlotsShowTheirMarksAndSummariesWithoutTouchingTheRecordInMemory) {
    // The frontier counts from 0 and the labels from 1, so gate 1, sub gate 0 is shown as "2" and
    // "1".
    writeSlot(1, 1, 0, 345);
    writeDamagedSlot(3);
    // The player is in slot 2, not saved yet.
    player->setSlot(2);
    // These 777 crystals are in no file. Had the screen loaded slot 1 into the player's record,
    // they would have become 345.
    arrange(player)->crystals = 777;
    const std::string before = memory();

    LoginLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // A null gate stands for a slot without a summary. The damaged slot can be deleted, but it is
    // not offered as a new game.
    const struct {
        int slot;
        bool newGame;
        bool deletable;
        bool damaged;
        const char* gate;
        const char* subGate;
        const char* crystals;
    } cases[] = {
        {1, false, true, false, "2", "1", "345"},
        {2, true, false, false, nullptr, nullptr, nullptr},
        {3, false, true, true, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        EXPECT_EQ(layer->getNewGameMark(c.slot)->isVisible(), c.newGame);
        EXPECT_EQ(layer->getDeleteButton(c.slot)->isVisible(), c.deletable);
        GK::Object* damaged = layer->getContent()->findObjectByName("damaged_slot_" + std::to_string(c.slot), 1);
        EXPECT_EQ(damaged->isVisible(), c.damaged);
        SlotInfoGroup* summary = layer->getSummary(c.slot);
        // Both sides must agree: a summary where none is expected fails as much as a missing one.
        ASSERT_EQ(summary != nullptr, c.gate != nullptr);
        if (summary != nullptr) {
            // The first child is the root built from the summary's description, and the labels are
            // looked up beneath it.
            GK::Object* shown = static_cast<GK::Object*>(summary->getChildren()->objectAtIndex(0));
            EXPECT_EQ(loginLabelText(shown, "label_gate"), c.gate);
            EXPECT_EQ(loginLabelText(shown, "label_sub_gate"), c.subGate);
            EXPECT_EQ(loginLabelText(shown, "label_crystals"), c.crystals);
        }
    }
    EXPECT_EQ(memory(), before) << "the summaries are read into scratch records";
    EXPECT_EQ(player->getSlot(), 2);
    EXPECT_EQ(testsupport::readFile(PlayerInfo::savePathOfSlot(3)), "not a record") << "a damaged file stays";
    EXPECT_FALSE(slotFileExists(PlayerInfo::savePathOfSlot(3) + ".bad"));

    // Entering the damaged slot sets it aside and begins a new game there.
    player->setSlot(3);
    // The load reports failure for the damaged file and moves it to ".bad". That name was checked
    // to be free just above, so this call made it and not the screen.
    EXPECT_FALSE(player->loadPlayerInfo());
    EXPECT_TRUE(slotFileExists(PlayerInfo::savePathOfSlot(3) + ".bad"));
}

// The map data has two levels in gate 1 and one in gate 2. Counted from 0, the frontier 0-1 is
// shown as 1 and 2, while 2-0 and 9-3 lie past the end and are both held to 2 and 1.
TEST_F(LoginSceneTest, ASummaryBeyondTheLastGateShowsTheLastLevel) {
    const struct {
        int gate;
        int subGate;
        const char* shownGate;
        const char* shownSubGate;
    } cases[] = {{0, 0, "1", "1"}, {0, 1, "1", "2"}, {1, 0, "2", "1"}, {2, 0, "2", "1"}, {9, 3, "2", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frontier " << c.gate << "-" << c.subGate);
        // Each round overwrites slot 1 and opens a new screen, so the summary comes from the file
        // just written.
        writeSlot(1, c.gate, c.subGate, 5);
        LoginLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->getSummary(1), nullptr);
        GK::Object* shown = static_cast<GK::Object*>(layer->getSummary(1)->getChildren()->objectAtIndex(0));
        EXPECT_EQ(loginLabelText(shown, "label_gate"), c.shownGate);
        EXPECT_EQ(loginLabelText(shown, "label_sub_gate"), c.shownSubGate);
    }
}

TEST_F(LoginSceneTest, DeletingSlotTwoAfterConfirmationRemovesOnlyItsFilesAndLaterSavesTouchNoOtherSlot) {
    for (int slot = 1; slot <= 3; ++slot) {
        // Every slot gets its own gate and crystals (100, 200 and 300), so a record written to the
        // wrong slot shows in the bytes.
        writeSlot(slot, slot, 0, 100 * slot);
        writeSlotBytes(documentsRecord(slot), "older record");
    }
    // The player plays slot 1.
    player->setSlot(1);
    // The loop left the player in slot 3. Setting the slot alone would keep that slot's values in
    // memory, so slot 1 is loaded as well.
    ASSERT_TRUE(player->loadPlayerInfo());
    // Indexed by slot number, so element 0 stays unused.
    std::string files[4];
    for (int slot = 1; slot <= 3; ++slot) {
        files[slot] = testsupport::readFile(PlayerInfo::savePathOfSlot(slot));
    }
    LoginLayer* layer = open();
    ASSERT_NE(layer, nullptr);

    // A confirmation without a request before it is accepted but must delete nothing, even though
    // all the slots have files.
    EXPECT_TRUE(loginEvent(LoginEvent::kConfirmDelete));
    EXPECT_TRUE(slotFileExists(PlayerInfo::savePathOfSlot(2))) << "nothing was asked: nothing deleted";
    EXPECT_TRUE(loginEvent(2));
    EXPECT_NE(CommonDialog::getOpen(), nullptr) << "the confirmation";
    EXPECT_TRUE(loginEvent(LoginEvent::kKeepSlot));
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_TRUE(slotFileExists(PlayerInfo::savePathOfSlot(2))) << "kept";

    EXPECT_TRUE(loginEvent(2));
    // The event carries the slot's number, while the layer keeps its index from 0: slot 2 is held
    // as 1.
    EXPECT_EQ(layer->getSlotToDelete(), 1);
    EXPECT_TRUE(loginEvent(LoginEvent::kConfirmDelete));
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_FALSE(slotFileExists(PlayerInfo::savePathOfSlot(2)));
    EXPECT_FALSE(slotFileExists(documentsRecord(2)));
    // The open screen follows the delete at once, without being opened again.
    EXPECT_EQ(layer->getSummary(2), nullptr);
    EXPECT_TRUE(layer->getNewGameMark(2)->isVisible());
    EXPECT_FALSE(layer->getDeleteButton(2)->isVisible());
    for (int slot : {1, 3}) {
        EXPECT_EQ(testsupport::readFile(PlayerInfo::savePathOfSlot(slot)), files[slot]) << slot;
        EXPECT_TRUE(slotFileExists(documentsRecord(slot))) << slot;
        EXPECT_NE(layer->getSummary(slot), nullptr) << slot;
    }

    // The player's next change goes to slot 1 only, with slot 1's own record.
    EXPECT_EQ(player->getSlot(), 1);
    EXPECT_EQ(player->getCrystals(), 100);
    // The grant saves by itself: slot 1's file differs right after it, with no separate save.
    ASSERT_EQ(Rewards::grantCrystals(1, Rewards::Source::kEvent), 1);
    EXPECT_NE(testsupport::readFile(PlayerInfo::savePathOfSlot(1)), files[1]);
    EXPECT_EQ(testsupport::readFile(PlayerInfo::savePathOfSlot(3)), files[3]);
    EXPECT_FALSE(slotFileExists(PlayerInfo::savePathOfSlot(2)));
}

TEST_F(LoginSceneTest, TheDeletedCurrentSlotIsNotWrittenAgainByALaterChange) {
    writeSlot(1, 0, 0, 10);
    writeSlot(2, 0, 0, 20);
    const std::string first = testsupport::readFile(PlayerInfo::savePathOfSlot(1));
    // The second writeSlot left the player in slot 2, which makes the slot deleted below the
    // current one.
    ASSERT_EQ(player->getSlot(), 2);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(loginEvent(2));
    EXPECT_TRUE(loginEvent(LoginEvent::kConfirmDelete));
    // The capture starts after the delete, so the one error counted belongs to the grant.
    gktest::LogCapture log;
    // The record is still in memory but has lost its slot. The save is refused with an error
    // instead of creating the deleted file again or falling back on slot 1.
    Rewards::grantCrystals(1, Rewards::Source::kEvent);
    EXPECT_EQ(log.countContaining("ERR", "without a slot"), 1u) << log.all();
    EXPECT_FALSE(slotFileExists(PlayerInfo::savePathOfSlot(2))) << "not revived";
    EXPECT_EQ(testsupport::readFile(PlayerInfo::savePathOfSlot(1)), first);
    // Entering a slot gives the record a slot again.
    player->setSlot(1);
    EXPECT_TRUE(player->loadPlayerInfo());
    Rewards::grantCrystals(1, Rewards::Source::kEvent);
    EXPECT_NE(testsupport::readFile(PlayerInfo::savePathOfSlot(1)), first);
}

TEST_F(LoginSceneTest, AMissingButtonFailsTheScreenAndEventsWithoutAScreenDoNothing) {
    const struct {
        const char* missing;
        const char* message;
    } cases[] = {{"slot_2", "slot_2 not exist!"},
                 {"delete_slot_1", "delete_slot_1 not exist!"},
                 {"new_game_slot_3", "new_game_slot_3 not exist!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // One button is left out in each round, one of each kind and each in a different slot.
        writeScreen({c.missing});
        gktest::LogCapture log;
        EXPECT_EQ(open(), nullptr);
        EXPECT_EQ(log.countContaining("ERR", c.message), 1u) << log.all();
        // A screen that failed to build must not stay behind as the current one, or later events
        // would reach it.
        EXPECT_EQ(LoginLayer::getCurrent(), nullptr);
    }
    // Slot 1 gets a file, so an event that deleted without a screen would have something to
    // remove.
    writeSlot(1, 0, 0, 10);
    for (int id : {1, 4, 5, 6}) {
        EXPECT_TRUE(loginEvent(id)) << id;
    }
    EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    EXPECT_TRUE(slotFileExists(PlayerInfo::savePathOfSlot(1)));
}

} // namespace
