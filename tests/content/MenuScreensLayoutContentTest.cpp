// The screens around the battles read as a player sees them, in both languages: the credits and the
// language chooser, the save slots and the question before a slot is deleted, the map with its dialogs
// (redeem code, arena registration, share), its messages and notices, the gallery and its choice of
// book, the achievements and the card lottery. Each is reached the way a player reaches it (taps through
// SDL's event queue where a button leads there) and goes through the one layout check of the screens; a
// dialog's own content is checked, the screen under its dimming having a check of its own. The
// gallery's attribute rows carry their captions, as the tower shop's do.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "Sprite.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "app/TextFormat.h"
#include "dialogs/ArenaRegistDlg.h"
#include "dialogs/CommonTMDDlg.h"
#include "dialogs/DialogLayer.h"
#include "dialogs/RedeemCodeDlg.h"
#include "hud/CardSprite.h"
#include "data/GameLib.h"
#include "hud/Notice.h"
#include "scene/AchievementScene.h"
#include "scene/CardScene.h"
#include "scene/GalleryScene.h"
#include "scene/LoginScene.h"
#include "render/GETexture2D.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

using contenttest::kLanguages;

class MenuScreensLayoutContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }

    // The game in `language`, back on the main menu.
    void speak(const std::string& language) {
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    // Frames until the game shows `state`, then a second more for the screen's own timed actions.
    void arrive(int state) {
        ASSERT_TRUE(runUntil([&] { return showing(state); }, 8 * kFramesPerSecond))
            << "state " << game->getCurrentState() << ", waiting for " << state;
        runFor(kFramesPerSecond);
    }
    // Slot 1 chosen on the slot screen: its first entry plays level 1-1, which the map button of the
    // system events leaves for the map; a later entry goes to the map at once.
    void reachMap() {
        tapNamed("btn_play");
        enterSlot(1);
        ASSERT_TRUE(
            runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 12 * kFramesPerSecond))
            << "state " << game->getCurrentState();
        if (showing(Game::kStateBattle)) {
            ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        }
        arrive(Game::kStateMap);
    }
    // Text typed on the keyboard, one character a frame, through SDL's queue.
    void typeText(const std::string& text) {
        for (char c : text) {
            ASSERT_NO_FATAL_FAILURE(pushTypedCharacter(c));
            frame();
        }
    }
    // The check over `root`, the running scene by default.
    void expectReadable(const std::string& what, ge::GENode* root = nullptr) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(screenlayout::readable(root != nullptr ? root : runningScene()));
    }
    // The dialog opened last over the running screen, or null.
    CM::DialogLayer* topDialog() {
        const std::vector<CM::DialogLayer*> dialogs = collect<CM::DialogLayer>(runningScene());
        return dialogs.empty() ? nullptr : dialogs.back();
    }
    void expectDialogReadable(const std::string& what) {
        CM::DialogLayer* dialog = topDialog();
        ASSERT_NE(dialog, nullptr) << what;
        expectReadable(what, dialog);
    }
    // The text a description label of the running scene shows; "<none>" without such a label.
    std::string labelText(const std::string& name) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(findNamed(runningScene(), name));
        return label != nullptr ? label->getCoreLabel()->getString() : "<none>";
    }
    // A language text as a label shows it: its "\\n" marks are line breaks.
    static std::string asShown(std::string text) {
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
            text.replace(at, 2, "\n");
        }
        return text;
    }
};

TEST_F(MenuScreensLayoutContentTest, CreditsLanguageChooserAndSaveSlotsReadInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        tapNamed("btn_credits");
        arrive(Game::kStateCredits);
        expectReadable("credits");
        tapNamed("btn_back");
        arrive(Game::kStateMain);

        ASSERT_TRUE(raiseSystem(SETID_SHOW_LANGUAGE_SELECT));
        runFor(kFramesPerSecond);
        // The chooser's own content; the menu under it has a check of its own.
        expectReadable("language chooser", findNamed(runningScene(), "language_select"));
        tapNamed("btn_cancel");
        runFor(kFramesPerSecond / 2);
        ASSERT_EQ(findNamed(runningScene(), "language_select"), nullptr);

        tapNamed("btn_play");
        arrive(Game::kStateLogin);
        expectReadable("three empty slots");
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        arrive(Game::kStateMain);
    }
}

TEST_F(MenuScreensLayoutContentTest, TheQuestionBeforeASlotIsDeletedNamesItAndLeavesItInSight) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        // A used slot 2 (its record saved), then the slot screen.
        PlayerInfo* player = PlayerInfo::getInstance();
        player->setSlot(2);
        player->reset();
        ASSERT_TRUE(testsupport::writeRecord(player));
        tapNamed("btn_play");
        arrive(Game::kStateLogin);
        expectReadable("a used slot");

        tapNamed("delete_slot_2");
        runFor(kFramesPerSecond / 2);
        expectDialogReadable("the question");
        EXPECT_EQ(labelText("confirm_text"), asShown(formatText(LoginLayer::kConfirmDeleteText, {2})));
        // The question's board leaves the slot it asks about uncovered.
        auto* slot = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), "slot_2"));
        auto* board = dynamic_cast<GK::Sprite*>(findNamed(runningScene(), "confirm_board"));
        ASSERT_TRUE(slot != nullptr && slot->getMenuItem() != nullptr);
        ASSERT_TRUE(board != nullptr && board->getCoreSprite() != nullptr);
        EXPECT_LE(worldRect(board->getCoreSprite()).top, worldRect(slot->getMenuItem()).bottom)
            << "the board reaches over the slot's panel";

        tapNamed("keep_slot");
        runFor(kFramesPerSecond / 2);
        EXPECT_NE(findNamed(runningScene(), "delete_slot_2"), nullptr);
        EXPECT_TRUE(findNamed(runningScene(), "delete_slot_2")->isVisible()) << "kept";
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        arrive(Game::kStateMain);
    }
}

TEST_F(MenuScreensLayoutContentTest, TheMapItsDialogsAndItsNoticesReadInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        reachMap();
        expectReadable("map");

        ASSERT_TRUE(raiseSystem(SETID_SHOW_REDEEM_CODE));
        runFor(kFramesPerSecond / 2);
        expectDialogReadable("redeem dialog");
        tapNamed("redeem_code_close");
        runFor(kFramesPerSecond / 2);

        tapNamed("btn_arena");
        runFor(kFramesPerSecond / 2);
        ArenaRegistDlg* registration = ArenaRegistDlg::getCurrent();
        ASSERT_NE(registration, nullptr);
        expectDialogReadable("arena registration");
        // A space typed into the nickname is refused, and the rule line says so.
        tap(worldCentre(registration->getTextField()));
        typeText("Player");
        EXPECT_FALSE(registration->showsRefusal());
        typeText(" ");
        EXPECT_TRUE(registration->showsRefusal());
        typeText("B");
        EXPECT_EQ(registration->getNickname(), "PlayerB");
        EXPECT_FALSE(registration->showsRefusal());
        ArenaRegistDlg::showMessage(LanguageText::getInstance()->getText(ArenaRegistDlg::kBadNicknameText));
        runFor(kFramesPerSecond);
        expectDialogReadable("a message over the registration");
        tap(400, 240);
        runFor(kFramesPerSecond / 2);
        ArenaRegistDlg::closeCurrent();
        runFor(kFramesPerSecond);
        EXPECT_EQ(topDialog(), nullptr) << "the message and the registration are gone";

        // The share dialog opens while the player's taps go on: it is read a second before it is tapped.
        ASSERT_TRUE(raiseSystem(SETID_SNAPSHOT_SHARE));
        runFor(kFramesPerSecond);
        expectDialogReadable("share dialog");
        tapNamed("ID_CANCEL");
        runFor(kFramesPerSecond / 2);

        Notice::show(LanguageText::getInstance()->getText(10460));
        runFor(kFramesPerSecond / 2);
        expectReadable("notice");

        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        arrive(Game::kStateMain);
    }
}

// The gallery's attribute rows of `entry`, as the tower shop's: each value after its caption ("Life:
// 120"), the entry's first four attributes in the order life, defence, attack, range, attack speed,
// move speed.
void expectCaptionedAttributes(const GalleryInfo& entry) {
    GalleryLayer* gallery = GalleryLayer::getLive();
    ASSERT_NE(gallery, nullptr);
    const std::string* values[6] = {&entry.stats.life,        &entry.stats.defense,     &entry.stats.attack,
                                    &entry.stats.attackRange, &entry.stats.attackSpeed, &entry.stats.moveSpeed};
    std::vector<std::string> expected;
    for (int type = 0; type < 6 && expected.size() < GalleryLayer::kAttributeHolders; ++type) {
        if (!values[type]->empty()) {
            expected.push_back(formatText(21610, {LanguageText::getInstance()->getText(10641 + type), *values[type]}));
        }
    }
    std::vector<std::string> shown;
    for (int i = 0; i < GalleryLayer::kAttributeHolders; ++i) {
        if (gallery->getAttributeHolder(i)->getChildrenCount() > 0) {
            shown.push_back(shownText(gallery->getAttributeHolder(i)));
        }
    }
    EXPECT_EQ(shown, expected);
}

TEST_F(MenuScreensLayoutContentTest, BothBooksOfTheGalleryAndTheAchievementsReadInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        reachMap();
        // Far enough into the campaign that every entry shows its picture, description and attributes.
        arrange()->progressGate = 20;
        tapNamed("btn_gallery");
        arrive(Game::kStateSelectGallery);
        expectReadable("choice of book");
        for (const char* book : {"btn_gallery_1", "btn_gallery_2"}) {
            SCOPED_TRACE(book);
            tapNamed(book);
            arrive(Game::kStateGallery);
            GalleryLayer* gallery = GalleryLayer::getLive();
            ASSERT_NE(gallery, nullptr);
            // Every entry of every page, chosen with a tap on its picture.
            for (int page = 0;; ++page) {
                for (int i = 0; i < GalleryLayer::kEntriesPerPage; ++i) {
                    if (gallery->getItem(page * GalleryLayer::kEntriesPerPage + i) == nullptr) {
                        break;
                    }
                    SCOPED_TRACE(testing::Message() << "page " << page << ", entry " << i);
                    tapNamed("pic_" + std::to_string(i));
                    runFor(3);
                    expectReadable("gallery");
                    expectCaptionedAttributes(*gallery->getItem(page * GalleryLayer::kEntriesPerPage + i));
                }
                if (!gallery->hasNextPage()) {
                    break;
                }
                tapNamed("next_page");
                runFor(2);
                ASSERT_EQ(gallery->getPage(), page + 1);
            }
            // A book of one page shows no page buttons.
            if (gallery->getItemCount() <= GalleryLayer::kEntriesPerPage) {
                EXPECT_FALSE(findNamed(runningScene(), "pre_page")->isVisible());
                EXPECT_FALSE(findNamed(runningScene(), "next_page")->isVisible());
            }
            tapNamed("btn_back");
            arrive(Game::kStateSelectGallery);
        }

        ASSERT_TRUE(raiseSystem(SETID_GOTO_ACHIEVEMENT));
        arrive(Game::kStateAchievement);
        for (int category = 1; category <= AchievementLayer::kCategories; ++category) {
            SCOPED_TRACE(testing::Message() << "category " << category);
            tapNamed(std::to_string(category));
            runFor(2);
            expectReadable("achievements");
        }
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        arrive(Game::kStateMain);
    }
}

TEST_F(MenuScreensLayoutContentTest, TheCardLotterySaysHowASetStartsAndWhatEachCardGives) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        reachMap();
        testsupport::arrange()->crystals += 200;
        tapNamed("btn_card");
        arrive(Game::kStateCard);
        CardLayer* lottery = CardLayer::getLive();
        ASSERT_NE(lottery, nullptr);
        // No service server here: the screen's date request fails and says so, in a box that reads.
        ASSERT_TRUE(runUntil([&] { return !collect<CommonTMDDlg>(runningScene()).empty(); }, 4 * kFramesPerSecond));
        expectReadable("the lottery's no-network notice");
        runFor(kFramesPerSecond);
        tap(20, 240);
        ASSERT_TRUE(runUntil([&] { return collect<CommonTMDDlg>(runningScene()).empty(); }, kFramesPerSecond));
        // Nothing is dealt yet: the tip says how a set starts, not to touch a card.
        EXPECT_EQ(labelText("tips"), LanguageText::getInstance()->getText(CardLayer::kEntryTipText));
        expectReadable("the lottery at entry");

        tapNamed("ID_RESET");
        ASSERT_TRUE(runUntil([&] { return lottery->getState() == CardLayer::kStateShowing; }, 5 * kFramesPerSecond));
        expectReadable("the dealt set");
        // Every face says what it gives: the amount of crystals, the hero's or the tower's name.
        for (int i = 0; i < CardLayer::kCardCount; ++i) {
            CardSprite* card = lottery->getCard(i);
            ASSERT_NE(card, nullptr);
            const std::string caption = CardSprite::getCaption(card->getFace());
            EXPECT_FALSE(caption.empty()) << "card " << i;
            EXPECT_EQ(caption, CardLayer::describeCard(lottery->getRewardBehind(i))) << "card " << i;
        }

        tapNamed("ID_START");
        ASSERT_TRUE(runUntil([&] { return lottery->getState() == CardLayer::kStateRunning; }, 8 * kFramesPerSecond));
        tap(worldCentre(lottery->getCard(0)));
        ASSERT_TRUE(runUntil([&] { return lottery->getState() == CardLayer::kStateBuying; }, 5 * kFramesPerSecond));
        // The reward may have been exchanged while the card turned: the line names the one it gave.
        const std::string won = CardLayer::describeCard(lottery->getRewardBehind(0));
        EXPECT_EQ(labelText("tips").rfind(formatText(CardLayer::kWonText, {won}), 0), 0u) << labelText("tips");
        expectReadable("a card taken");

        tapNamed("btn_back");
        arrive(Game::kStateMap);
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
        arrive(Game::kStateMain);
    }
}

TEST_F(MenuScreensLayoutContentTest, EveryCardCaptionFitsItsPlateAtTenPointsOrMore) {
    // Every name a card can show (each hero and tower) and crystal amounts, written on a face as the
    // lottery writes them: the caption is at least 10 points high and its ink stays on the plate (the
    // label's texture is the plate's box, grown by the ink that reaches outside it).
    const float scale = ge::GEDirector::sharedDirector()->getContentScaleFactor();
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        speak(language);
        const GameLib* lib = GameLib::getInstance();
        std::vector<std::string> captions;
        for (const HeroInfo& hero : lib->getHeroes()) {
            captions.push_back(hero.heroName);
        }
        for (const TrapInfo& tower : lib->getTraps()) {
            captions.push_back(tower.name);
        }
        for (int crystals : {5, 80, 1000}) {
            captions.push_back(formatText(CardLayer::kCrystalsCaptionText, {crystals}));
        }
        ge::GESprite* face = ge::GESprite::create("picture/card/card_hero_4.png");
        ASSERT_NE(face, nullptr);
        for (const std::string& caption : captions) {
            SCOPED_TRACE(caption);
            CardSprite::writeCaption(face, caption);
            auto* label = dynamic_cast<ge::GELabelTTF*>(face->getChildByTag(CardSprite::kCaptionTag));
            ASSERT_TRUE(label != nullptr && label->getTexture() != nullptr);
            EXPECT_GE(label->getFontSize(), 10.0f);
            const ge::GESize inked = label->getTexture()->getContentSizeInPixels();
            EXPECT_LE(inked.width, CardSprite::kCaptionWidth * scale) << "ink past the plate's sides";
            EXPECT_LE(inked.height, CardSprite::kCaptionHeight * scale) << "ink past the plate's foot or head";
        }
    }
}

} // namespace
