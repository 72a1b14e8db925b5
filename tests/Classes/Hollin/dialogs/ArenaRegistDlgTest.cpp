// The arena registration dialog over a started game: what its nickname field takes (spaces, tabs and
// pastes judged whole, 16 bytes that never split a character), Return submits, what a submission
// sends or shows, its receiver's events, one dialog at a time, the rise over the keyboard, and the
// map's arena entry that either logs in with the stored account or opens the dialog.
#include "dialogs/ArenaRegistDlg.h"

#include "TextDialogTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace textdialogtest;

// What the dialog and the map hand to the login client: address, nickname, device id.
std::vector<std::array<std::string, 3>>& sentRegistrations() {
    // One list for the whole test program, so the fixture empties it before and after a test and
    // the table tests empty it again for each case.
    static std::vector<std::array<std::string, 3>> sent;
    return sent;
}
// Has the plain function form that setRegistrationSender() takes, keeps the three values in the
// order given and reports success to the caller.
bool recordRegistration(const std::string& address, const std::string& nickname, const std::string& deviceId) {
    sentRegistrations().push_back({address, nickname, deviceId});
    return true;
}

// Shows a map with the dialog's description, texts and server address in place, and diverts
// registrations into sentRegistrations(). Tests open the dialog through open(), drive it by
// touches, typing or raiseArena(), and read the outcome from the sent list, the message boxes and
// PlayerInfo.
class ArenaRegistDlgTest : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        writeTMD(ArenaRegistDlg::kDescription, textDialog("arena_regist", "account_group"));
        // Short texts of the test's own, so the message boxes can be compared with known words.
        LanguageText::getInstance()->setText(ArenaRegistDlg::kNoNetworkText, "Offline");
        LanguageText::getInstance()->setText(ArenaRegistDlg::kBadNicknameText, "Bad name");
        LanguageText::getInstance()->setText(ArenaRegistDlg::kPlaceholderText, "Your nickname");
        gameSettings().loginserver_ip = "127.0.0.1:7999";
        sentRegistrations().clear();
        // Installed before the map is shown, since the map's arena entry sends through the same
        // function as the dialog.
        ArenaRegistDlg::setRegistrationSender(&recordRegistration);
        map = showMap();
        ASSERT_NE(map, nullptr);
        // With 0 here a submission stops at the network message, so tests start out reachable and
        // the one about submissions sets its own value.
        SystemInfo::getInstance()->setReachability(1);
    }
    void TearDown() override {
        // The current dialog and the sender are static and would carry over into the next test, so
        // both are reset before the map fixture is taken down.
        ArenaRegistDlg::closeCurrent();
        ArenaRegistDlg::setRegistrationSender(nullptr);
        sentRegistrations().clear();
        MapFixture::TearDown();
    }
    // Creates a dialog and hands it to the map, as a child. A failed creation is recorded without
    // ending the test, because gtest's fatal assertions need a function returning void; callers
    // check the pointer themselves.
    ArenaRegistDlg* open() {
        ArenaRegistDlg* dialog = ArenaRegistDlg::create();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            map->addChild(dialog, MapLayer::kArenaDialogZ);
        }
        return dialog;
    }
    // Sends an event straight to the dialog's receiver by name, without going through a button.
    // The result tells whether the event was handled, not whether it had an effect.
    static bool raiseArena(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = ArenaRegistDlg::kReceiverName;
        return GK::dispatchEvent(-1, event);
    }
    std::vector<std::string> messages() const { return messageTexts<ArenaRegistDlg>(director->getRunningScene()); }

    MapLayer* map = nullptr;
};

TEST_F(ArenaRegistDlgTest, TheFieldRefusesBlanksAndKeepsToSixteenBytesWithoutSplittingACharacter) {
    // One byte short of the limit: adding "p" makes 16 and is taken, while a two-byte character
    // would make 17 and is refused whole instead of being cut.
    const std::string fifteen = "abcdefghijklmno";
    // Whether the last insertion was refused: the rule line then says so (no refusal goes unsaid).
    const struct Case {
        const char* what;
        // Each string is one insertion, judged by itself. In "a", tab, "b" the tab is refused but
        // "b" then goes in, so no refusal is left showing at the end.
        std::vector<std::string> insertions;
        std::string text;
        bool refusalShown;
    } cases[] = {
        {"a space changes nothing", {"abc", " "}, "abc", true},
        {"a tab changes nothing", {"a", "\t", "b"}, "ab", false},
        {"a paste with a space is refused whole", {"ab cd"}, "", true},
        {"a paste of letters goes in whole", {"abcd"}, "abcd", false},
        {"a 17th byte is refused", {fifteen + "p", "q"}, fifteen + "p", true},
        {"a two-byte character after 15 bytes is refused", {fifteen, "\xC3\xA9"}, fifteen, true},
        {"a two-byte character after 14 bytes fills 16",
         {"abcdefghijklmn", "\xC3\xA9"},
         "abcdefghijklmn\xC3\xA9",
         false},
        {"a paste that would pass 16 bytes is refused whole", {"abcdefghij", "klmnopq"}, "abcdefghij", true},
        {"text that is not UTF-8 is refused", {"\xC3", "x"}, "x", false},
        {"a control character is refused", {"\x1B"}, "", true},
    };
    ArenaRegistDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog is shared by the cases, so the field is emptied here and the tap below gives
        // it the keyboard again. Without the keyboard attached, the typed text would not reach the
        // field.
        dialog->getTextField()->setString("");
        touchFromTo(kFieldLeft + 20, kFieldY, kFieldLeft + 20, kFieldY);
        ASSERT_EQ(ge::GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), dialog->getTextField());
        type(c.insertions);
        EXPECT_EQ(dialog->getNickname(), c.text);
        EXPECT_EQ(dialog->showsRefusal(), c.refusalShown);
    }
    // Typing alone, accepted or refused, sends nothing.
    EXPECT_TRUE(sentRegistrations().empty());
}

// The newline arrives as an insertion of its own after the name. It has to submit and close the
// keyboard without becoming part of the nickname.
TEST_F(ArenaRegistDlgTest, ReturnSubmitsTheNicknameWithTheDeviceId) {
    ArenaRegistDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    touchFromTo(kFieldLeft + 20, kFieldY, kFieldLeft + 20, kFieldY);
    type({"Rook", "\n"});
    EXPECT_EQ(dialog->getNickname(), "Rook") << "the newline is not kept";
    EXPECT_EQ(ge::GEIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr) << "the keyboard closes";
    ASSERT_EQ(sentRegistrations().size(), 1u);
    EXPECT_EQ(sentRegistrations()[0],
              (std::array<std::string, 3>{"127.0.0.1:7999", "Rook", PlayerInfo::getDeviceId()}));
    // Without this, the comparison above would also pass if both device ids were empty.
    EXPECT_FALSE(PlayerInfo::getDeviceId().empty());
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), dialog) << "open until the server accepts";
}

// Submission checks the text again and does not rely on the keyboard's checks. setString() puts "a
// b" or the 17 letters from a to q into the field directly, and both have to end in the bad-name
// message with nothing sent.
TEST_F(ArenaRegistDlgTest, ASubmissionSendsOrSaysWhyNot) {
    const struct Case {
        const char* what;
        int reachable;
        const char* nickname; // set on the field as it stands
        std::vector<std::string> shown;
        bool sent;
    } cases[] = {
        {"no network", 0, "Rook", {"Offline"}, false},
        {"no nickname", 1, "", {"Bad name"}, false},
        {"a nickname the keyboard could not type", 1, "a b", {"Bad name"}, false},
        {"a nickname past 16 bytes", 1, "abcdefghijklmnopq", {"Bad name"}, false},
        {"a new nickname", 1, "Rook", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sentRegistrations().clear();
        // Known values that differ from the submitted name, so an account or rank overwritten too
        // early would show below.
        PlayerInfo::setArenaAccount("Pawn");
        PlayerInfo::setArenaRank(5);
        SystemInfo::getInstance()->setReachability(c.reachable);
        ArenaRegistDlg* dialog = open();
        ASSERT_NE(dialog, nullptr);
        dialog->getTextField()->setString(c.nickname);
        // The event counts as handled even when the submission is turned down; the refusal shows
        // only in the messages and the empty list.
        EXPECT_TRUE(raiseArena(ArenaRegistDlg::kSubmitEvent));
        EXPECT_EQ(messages(), c.shown);
        EXPECT_EQ(sentRegistrations().size(), c.sent ? 1u : 0u);
        // The stored account and rank change only when the server accepts the name.
        EXPECT_EQ(PlayerInfo::getArenaAccount(), "Pawn");
        int rank = 0;
        PlayerInfo::getArenaStats(nullptr, &rank, nullptr);
        EXPECT_EQ(rank, 5);
        // Boxes left open would be counted among the next case's messages. The dialog itself may
        // stay, as the next open() replaces it.
        closeMessageBoxes<ArenaRegistDlg>(director->getRunningScene());
    }
}

TEST_F(ArenaRegistDlgTest, OneDialogAtATimeClosedByItsEventOrByTheReply) {
    ArenaRegistDlg* first = open();
    ASSERT_NE(first, nullptr);
    // The map drops the older dialog when the newer one takes over. The extra reference keeps the
    // object alive so that its parent can still be read.
    first->retain();
    ArenaRegistDlg* second = open();
    EXPECT_EQ(first->getParent(), nullptr) << "the newer dialog closes the older";
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), second);
    first->release();

    EXPECT_TRUE(raiseArena(7)) << "other ids are handled and do nothing";
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), second);
    EXPECT_TRUE(raiseArena(ArenaRegistDlg::kCloseEvent));
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
    EXPECT_TRUE(raiseArena(ArenaRegistDlg::kCloseEvent)) << "without a dialog too";
    // With no dialog there is no nickname to submit, so the event is handled and the sent list
    // stays empty.
    EXPECT_TRUE(raiseArena(ArenaRegistDlg::kSubmitEvent));
    EXPECT_TRUE(sentRegistrations().empty());

    ArenaRegistDlg* third = open();
    ASSERT_NE(third, nullptr);
    third->getTextField()->setString("Rook");
    EXPECT_EQ(ArenaRegistDlg::getCurrent()->getNickname(), "Rook");
    ArenaRegistDlg::closeCurrent();
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
}

// What is stored depends on the dialog that is open at the time. A name other than the stored one
// replaces it and sets the rank to -1, the same name keeps rank 5, and without a dialog neither
// the account nor the device id is written.
TEST_F(ArenaRegistDlgTest, AnAcceptedNicknameIsStoredAndClosesTheDialog) {
    const struct Case {
        const char* what;
        bool dialog;
        const char* typed;
        const char* account; // stored afterwards
        int rank;            // stored afterwards
        bool udidStored;
    } cases[] = {
        {"a new nickname starts without the old rank", true, "Rook", "Rook", -1, true},
        {"the stored nickname again keeps its rank", true, "Pawn", "Pawn", 5, true},
        {"a login with the stored account changes nothing", false, "", "Pawn", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stored device id as well. The last case expects it to be empty, and the two
        // cases before it have stored one.
        PlayerInfo::resetArena();
        PlayerInfo::setArenaAccount("Pawn");
        PlayerInfo::setArenaRank(5);
        if (c.dialog) {
            ArenaRegistDlg* dialog = open();
            ASSERT_NE(dialog, nullptr);
            dialog->getTextField()->setString(c.typed);
        }
        ArenaRegistDlg::onRegistrationAccepted();
        EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
        EXPECT_EQ(PlayerInfo::getArenaAccount(), c.account);
        int rank = 0;
        PlayerInfo::getArenaStats(nullptr, &rank, nullptr);
        EXPECT_EQ(rank, c.rank);
        EXPECT_EQ(PlayerInfo::getArenaUdid(), c.udidStored ? PlayerInfo::getDeviceId() : "");
    }
}

// Creation fails both for a description that cannot be read and for a readable one that lacks the
// account group. In neither case may a half-made dialog remain as the current one.
TEST_F(ArenaRegistDlgTest, WithoutItsDescriptionThereIsNoDialog) {
    data.writeEncoded(ArenaRegistDlg::kDescription, "not a description");
    // The file has just been rewritten under the same path, so the cache is cleared to have the
    // new text read.
    GK::TMD::clearCache(1);
    EXPECT_EQ(ArenaRegistDlg::create(), nullptr);
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
    writeTMD(ArenaRegistDlg::kDescription, textDialog("arena_regist", "no_account_group"));
    GK::TMD::clearCache(1);
    EXPECT_EQ(ArenaRegistDlg::create(), nullptr) << "without its group";
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
}

TEST_F(ArenaRegistDlgTest, TheDialogRisesOverTheKeyboardAndComesBack) {
    ArenaRegistDlg* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ge::GEIMEKeyboardNotificationInfo info;
    // The keyboard covers heights 0 to 300, so the field's lower edge is expected at 300 + 30 =
    // 330.
    info.end = ge::GERect(0, 0, 800, 300);
    info.duration = 0.2f;
    ge::GEIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    // The move's first step starts its clock; three more pass its 0.2 s.
    for (int i = 0; i < 4; ++i) {
        frameAt(now + 0.1);
    }
    // The field's bottom edge goes to the keyboard's top + 30.
    EXPECT_NEAR(dialog->getTextField()->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f)).y, 330.0f, 0.01f);
    // The dialog as a whole has moved up, taking its field along.
    EXPECT_GT(dialog->getPositionY(), 0.0f);
    // The same info serves for hiding, so the way back also lasts 0.2 s and needs the same four
    // frames to reach height 0.
    ge::GEIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillHide(info);
    for (int i = 0; i < 4; ++i) {
        frameAt(now + 0.1);
    }
    EXPECT_NEAR(dialog->getPositionY(), 0.0f, 0.01f);
}

// Logging in directly takes both a stored account and a stored device id; with either one empty
// the dialog opens instead. The id sent is the stored "device-1", not the one getDeviceId() gives.
TEST_F(ArenaRegistDlgTest, TheMapsArenaEntryLogsInWithTheStoredAccountOrOpensTheDialog) {
    const struct Case {
        const char* account;
        const char* udid;
        bool sent;
    } cases[] = {
        {"Rook", "device-1", true},
        {"Rook", "", false},
        {"", "device-1", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.udid);
        sentRegistrations().clear();
        PlayerInfo::setArenaAccount(c.account);
        PlayerInfo::setArenaUdid(c.udid);
        EXPECT_TRUE(raise(MapEvent::kArenaEntry));
        if (c.sent) {
            ASSERT_EQ(sentRegistrations().size(), 1u);
            EXPECT_EQ(sentRegistrations()[0], (std::array<std::string, 3>{"127.0.0.1:7999", c.account, c.udid}));
            EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
        } else {
            EXPECT_TRUE(sentRegistrations().empty());
            ASSERT_NE(ArenaRegistDlg::getCurrent(), nullptr);
            // Here the map itself created the dialog and added it as its child, without the
            // fixture's open().
            EXPECT_EQ(ArenaRegistDlg::getCurrent()->getParent(), map);
        }
        // A dialog left open would break the next case that expects none.
        ArenaRegistDlg::closeCurrent();
    }
    // With no map shown, a stored account still logs in; nothing opens otherwise.
    MapLayer::setLive(nullptr);
    // The device id is still empty from the last case, so the entry cannot log in, and without a
    // live map there is nothing to hold a dialog. The event still counts as handled.
    PlayerInfo::setArenaAccount("");
    EXPECT_TRUE(raise(MapEvent::kArenaEntry));
    EXPECT_EQ(ArenaRegistDlg::getCurrent(), nullptr);
    // Teardown then finds the same live map as in the other tests.
    MapLayer::setLive(map);
}

} // namespace
