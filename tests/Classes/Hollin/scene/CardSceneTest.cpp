// The card lottery over a small data folder (ten crystal amounts, a hero, a tower, each face a picture
// of its own colour) and a fresh save, drawn headless with the scheduler stepped by hand and touched
// through the engine's dispatcher: what each card costs in whatever order the cards are taken, which
// reward a card grants and shows when the first openings exchange heroes and towers, what a reset
// costs in each state, which states ignore touches, the date request and its reply through a
// loopback server, the pay dialog's companion child, and the parts the screen cannot open without.
#include "scene/CardScene.h"

#include "GameScreenFixture.h"
#include "AssetCodec.h"
#include "DesignTouch.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordingGameScene.h"
#include "StoreTestData.h"
#include "TMDDescribe.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/RandomHelper.h"
#include "base/GESet.h"
#include "data/CardRewards.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/PayDialog.h"
#include "loopserver/LoopbackServer.h"
#include "nodes/GEScene.h"
#include "online/Network.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;
using testsupport::RGBA;

// Both ids serve twice: as the `id` of the table's hero and tower items and as the index into the
// record's heroState and towerState. holdings() therefore reads exactly the entries these two
// cards change.
constexpr int kCardHeroId = 1;
constexpr int kCardTowerId = 2;
// Every `pic_id` is a text id, and its text in the language file is the path of the picture. With
// ten crystal faces the last id used is 30010, so the hero's 30020 and the tower's 30021 stay
// clear of the range.
constexpr unsigned kCrystalFaceText = 30001; // 30001..30010: the crystal faces, in ascending amounts
constexpr unsigned kHeroFaceText = 30020;
constexpr unsigned kTowerFaceText = 30021;
constexpr int kFaceWidth = 60;
constexpr int kFaceHeight = 80;
// The length of one stepped frame. All waits in the fixture are counted in these steps, so 2.5 s
// means 75 frames whatever the real time they take.
constexpr double kCardStep = 1.0 / 30.0;
// Prices of the first to the tenth card taken, all different so that a charge names its key.
const int kCardPrices[10] = {0, 2, 3, 5, 7, 11, 13, 17, 19, 23};
// Six is none of the card prices above, so a change of 6 in the crystals cannot be mistaken for
// the price of a card.
constexpr int kResetPrice = 6;

// With the default base the amounts run 10, 15, 20 up to 55. With a base of -45 they run from -45
// to 0, so that no amount is above zero.
int crystalAmount(int index, int base = 10) {
    return base + 5 * index;
}

// The colour of each reward's face: crystals by index, then the hero and the tower; the back.
RGBA faceColour(int crystalIndex) {
    // Index 0 gives (20, 90, 220) and index 9 gives (200, 90, 40). Neighbours differ by 20 in red
    // and in blue, far more than the tolerance of 4 in the pixel checks. The index must stay below
    // 12, where red would pass 255 and wrap in the cast.
    return RGBA{static_cast<uint8_t>(20 + 20 * crystalIndex), 90, static_cast<uint8_t>(220 - 20 * crystalIndex), 255};
}
const RGBA kHeroColour{240, 20, 20, 255};
const RGBA kTowerColour{20, 240, 20, 255};
const RGBA kBackColour{250, 250, 120, 255};

// Picks by the type tag, which also decides whether the cast to crystals is valid. For crystals it
// turns the amount back into its index: 35 gives (35 - 10) / 5 = 5, the colour (120, 90, 120).
// This holds only for a table with the default base of 10, so the test with amounts from -45 up
// cannot use it.
RGBA colourOf(const CardRewardBase* reward) {
    switch (reward->type) {
    case CardRewardBase::kHero:
        return kHeroColour;
    case CardRewardBase::kTower:
        return kTowerColour;
    default:
        return faceColour((static_cast<const CardRewardCrystals*>(reward)->cnt - 10) / 5);
    }
}

// The amounts of a table all differ, so the string names one reward of it, and a set of these
// strings counts how many different rewards were dealt. A null reward becomes a word of its own,
// which lets a test look for empty places.
std::string describeCardReward(const CardRewardBase* reward) {
    if (reward == nullptr) {
        return "none";
    }
    switch (reward->type) {
    case CardRewardBase::kHero:
        return "hero";
    case CardRewardBase::kTower:
        return "tower";
    default:
        return "crystals " + std::to_string(static_cast<const CardRewardCrystals*>(reward)->cnt);
    }
}

// The reward table: ten crystal amounts from `base` up (fewer with `crystals`), the hero and the tower
// with their rarities.
std::string cardTable(int crystals = 10, int heroRarity = 10, int towerRarity = 10, int base = 10) {
    CDText root{"Root", {{"name", "card"}}, {}};
    CDText amounts{"crystals", {}, {}};
    // Fewer than ten drops the highest amounts: with 9 the list ends at 50. The incomplete-table
    // test uses that to make a table the screen must refuse.
    for (int i = 0; i < crystals; ++i) {
        amounts.children.push_back(CDText{"Item",
                                          {{"cnt", std::to_string(crystalAmount(i, base))},
                                           {"pic_id", std::to_string(kCrystalFaceText + i)},
                                           {"rarity", "0"}},
                                          {}});
    }
    root.children.push_back(amounts);
    // A hero or tower rarity of 0 stands for one that can't be drawn. The incomplete-table test
    // sets one of the two to 0 at a time and expects the screen not to open, while the crystal
    // items carry 0 and are dealt all the same.
    root.children.push_back(CDText{"heros",
                                   {},
                                   {CDText{"Item",
                                           {{"id", std::to_string(kCardHeroId)},
                                            {"pic_id", std::to_string(kHeroFaceText)},
                                            {"rarity", std::to_string(heroRarity)}},
                                           {}}}});
    root.children.push_back(CDText{"towers",
                                   {},
                                   {CDText{"Item",
                                           {{"id", std::to_string(kCardTowerId)},
                                            {"pic_id", std::to_string(kTowerFaceText)},
                                            {"rarity", std::to_string(towerRarity)}},
                                           {}}}});
    return root.str();
}

// The text starts as a dash, which no test expects, so a label the screen never filled fails its
// comparison. The name has to stay the first attribute, because cardDescription() leaves parts out
// by looking at that attribute alone.
CDText cardLabel(const std::string& name, int x, int y) {
    return CDText{"UILabelTTF",
                  {{"name", name},
                   {"src_x", std::to_string(x)},
                   {"src_y", std::to_string(y)},
                   {"text", "-"},
                   {"font_name", "interface"},
                   {"font_size", "12"}},
                  {}};
}

// A click sends its event to the same receiver name that raise() uses, so a button in the
// description and a raised event reach the screen by one address.
CDText cardButton(const std::string& name, int x, int eventId) {
    return gametest::clickButton(name, x, 20, eventId, CardEvent::kReceiverName);
}

// Where the fixture's description puts card place `index` (0..9): two rows of five.
ge::GEPoint cardPlace(int index) {
    // Place 7 is the third of the lower row: x = 100 + 150 * 2 = 400, y = 170. Faces are 60 wide
    // and 80 high, so neighbours lie well apart and the centre of a place shows one card only.
    return ge::GEPoint(100.0f + 150.0f * (index % 5), index < 5 ? 330.0f : 170.0f);
}

// The screen's description; `without` leaves the named part out.
CDText cardDescription(const std::string& without = "") {
    CDText root{"Root", {{"name", "card"}}, {}};
    const auto add = [&](const CDText& child) {
        // With the default empty `without`, no name matches and every part is added. The buttons
        // aren't direct children of the root, so they don't pass through here and are filtered by
        // a test of their own below.
        if (child.attributes.empty() || child.attributes[0].second != without) {
            root.children.push_back(child);
        }
    };
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        const ge::GEPoint at = cardPlace(i);
        // Group names count from 1 while places count from 0: place 0 is group_1 and place 9 is
        // group_10.
        add(CDText{"Group",
                   {{"name", "group_" + std::to_string(i + 1)},
                    {"src_x", std::to_string(static_cast<int>(at.x))},
                    {"src_y", std::to_string(static_cast<int>(at.y))}},
                   {}});
    }
    add(cardLabel("crystals_cnt", 60, 460));
    add(cardLabel("refresh_crystals_cnt", 200, 60));
    add(cardLabel("tips", 400, 430));
    CDText window{"UIWindow", {{"name", "menu"}}, {}};
    for (const auto& button : std::vector<std::pair<std::string, int>>{
             {"ID_RESET", 20}, {"ID_FREE_RESET", 23}, {"ID_START", 21}, {"btn_back", 22}}) {
        if (button.first != without) {
            // The paid and the free reset button share x = 60. They can lie on one spot because
            // the screen shows one of them at a time, depending on whether a free reset is left.
            const int x = button.first == "ID_START" ? 400 : button.first == "btn_back" ? 740 : 60;
            window.children.push_back(cardButton(button.first, x, button.second));
        }
    }
    root.children.push_back(window);
    return root;
}

// A null object, another type or a label without its core label all give a question mark. A
// missing label then fails as a readable mismatch in the test rather than ending the run on a null
// pointer.
std::string cardLabelText(GK::Object* object) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(object);
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "?";
}

// Each id gives a text of its own, so a comparison on the screen tells which text id was used
// without any real wording.
std::string cardTexts(unsigned id) {
    return "text " + std::to_string(id);
}

// A test opens the screen with openScreen(), brings it to ten closed cards with dealSet(), then
// acts through tap() or raise(). The game moves on by stepped frames, so charge, grant and new
// state can be checked straight after a touch, while animations need runUntil() or settle() first.
class CardSceneTest : public testsupport::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        // Descriptions are compiled through the file access, so the folder is installed first.
        data.install();
        // A fixed time keeps the real clock out of whatever RandomHelper derives from it. Tests
        // that depend on the draw also seed std::rand themselves before they open the screen.
        RandomHelper::setClock([] { return std::time_t(77); });
        // The factory makes a new scene at each entry into the card state. The cast gives the
        // lambda the interface pointer as its return type.
        Game::registerScene(Game::kStateCard, [] { return static_cast<IGameScene*>(new CardScene()); });
        data.writeEncoded("logo/b.png", imagefixtures::encodeSolidPng(40, 20, 200, 200, 200));
        for (int i = 0; i < 10; ++i) {
            const RGBA c = faceColour(i);
            data.writeEncoded("card/c" + std::to_string(i) + ".png",
                              imagefixtures::encodeSolidPng(kFaceWidth, kFaceHeight, c.r, c.g, c.b));
        }
        data.writeEncoded("card/hero.png", imagefixtures::encodeSolidPng(kFaceWidth, kFaceHeight, kHeroColour.r,
                                                                         kHeroColour.g, kHeroColour.b));
        data.writeEncoded("card/tower.png", imagefixtures::encodeSolidPng(kFaceWidth, kFaceHeight, kTowerColour.r,
                                                                          kTowerColour.g, kTowerColour.b));
        data.writeEncoded(CardLayer::kBackImage, imagefixtures::encodeSolidPng(kFaceWidth, kFaceHeight, kBackColour.r,
                                                                               kBackColour.g, kBackColour.b));
        std::map<unsigned, std::string> texts;
        for (unsigned id : {10191u, 10351u, 10354u, 10356u, 10357u, 10358u, 22006u, 21774u, 22004u}) {
            texts[id] = cardTexts(id);
        }
        // The formats are kept short so that expected lines can be put together by hand: after the
        // first card the next price is 2, which reads "next 2", and a card of 25 crystals reads
        // "25 cr" and then "won 25 cr".
        texts[10355] = "next %d";
        texts[CardLayer::kCrystalsCaptionText] = "%d cr";
        texts[CardLayer::kWonText] = "won %s";
        // This closes the chain from reward to picture: item i of the table names text id 30001 +
        // i, that text is the path written here, and the file under that path has the colour
        // faceColour(i).
        for (int i = 0; i < 10; ++i) {
            texts[kCrystalFaceText + i] = "card/c" + std::to_string(i) + ".png";
        }
        texts[kHeroFaceText] = "card/hero.png";
        texts[kTowerFaceText] = "card/tower.png";
        data.writeEncoded("lang/English.lang", gametest::GameDataFolder::languageFile({"English"}, texts));
        data.writeEncoded(CardLayer::kRewardTablePath, cardTable());
        data.writeEncoded(PayDialog::kStoreTable, storetest::defaultTable());
        // A fatal failure in SetUp makes the test framework skip the test body, so a description
        // that could not be written shows up here and not as a puzzling failure on the screen.
        ASSERT_TRUE(data.writeDescription("logo/pay.TMD",
                                          CDText{"Root", {{"name", "pay"}}, {cardLabel("crystals_cnt", 0, 0)}}));
        ASSERT_TRUE(data.writeDescription(CardLayer::kMessageBoxPath,
                                          CDText{"Root", {{"name", "box"}}, {cardLabel("ID_INFORMATION", 400, 240)}}));
        ASSERT_TRUE(data.writeDescription(CardLayer::kOpenEffectPath, CDText{"Root", {{"name", "opened"}}, {}}));
        ASSERT_TRUE(data.writeDescription(CardLayer::kFlightEffectPath, CDText{"Root", {{"name", "flying"}}, {}}));
        // The prompt a refused reset opens. It only has to exist and open, so an empty window is
        // enough.
        data.writeEncoded(CommonDialog::kCrystalShopPromptFile,
                          CDText{"Root", {{"name", "prompt"}}, {CDText{"UIWindow", {{"name", "w"}}, {}}}}.str());
        writeScreen(cardDescription());
    }
    // The scene factory, the reward table, the pay store and the clock live outside the fixture
    // and would last into the next test, so each is put back here. The game is closed before them,
    // while the parts its screen was opened with are still in place.
    void TearDown() override {
        closeGame();
        Game::registerScene(Game::kStateCard, nullptr);
        CardRewards::getInstance()->clear();
        PayDialog::resetStore();
        RandomHelper::setClock(nullptr);
        Network::initServiceClient(Network::getServiceClient());
        GameScreenFixture::TearDown();
    }

    // Both caches are emptied after the write, so the next opening reads this description and not
    // one parsed earlier in the same test. Tests that call it again to drop a part depend on that.
    void writeScreen(const CDText& screen) {
        ASSERT_TRUE(data.writeDescription(CardLayer::kContentPath, screen));
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }

    // Starts the game with a new game in slot 1 holding `crystals` and `freeResets`; `prepare` changes
    // the record or the settings before the screen opens. The screen's layer, or null.
    CardLayer* openScreen(int crystals = 500, int freeResets = 0,
                          const std::function<void(PlayerRecord&)>& prepare = nullptr) {
        if (!startGame()) {
            return nullptr;
        }
        // The settings are written once the game runs and before the scene is entered, so the
        // layer opens with these prices. A test that wants other values has to set them after
        // openScreen(), since each opening writes them anew.
        for (int i = 0; i < 10; ++i) {
            gameSettings().open_card_need_crystals[i] = kCardPrices[i];
        }
        gameSettings().refresh_cards_cost_crystals = kResetPrice;
        // A count of 0 means that no opening falls under the exchange rule, so by default a
        // touched card keeps the reward that was behind it. Only the exchange test raises the
        // count, once its set is dealt.
        gameSettings().rascally_count = 0;
        gameSettings().rascally_ratio = 99;
        const bool shown = enterWithNewGame(
            Game::kStateCard,
            [&](PlayerRecord& record) {
                record.crystals = crystals;
                record.freeCardResetsLeft = freeResets;
                // Runs last, so `prepare` may also change the crystals and free resets just set.
                if (prepare) {
                    prepare(record);
                }
            },
            true);
        // A scene that did not come up gives null instead of a failure, because the missing-part
        // test expects just that. Other tests have to check the pointer before they use it.
        return shown ? CardLayer::getLive() : nullptr;
    }

    void step() { frameAt(now + kCardStep); }
    // The screen's transitions settle in 2.5 s of the card clock's steps.
    void settle() override { settle(2.5); }
    // Steps a fixed time and checks nothing, for use where there is no state to wait for, such as
    // a rolling counter. A call with 0.2 is some six frames.
    void settle(double seconds) {
        for (double t = 0.0; t < seconds; t += kCardStep) {
            step();
        }
    }
    // Frames until `done` holds, at most `seconds`; false when it never held.
    bool runUntil(const std::function<bool()>& done, double seconds = 6.0) {
        // The condition is asked before the first frame, so one that already holds costs no step.
        // That also means a wait for a state the screen is still in returns at once; callers make
        // sure it has left that state first. The default limit comes to 180 frames.
        for (double t = 0.0; t < seconds && !done(); t += kCardStep) {
            step();
        }
        return done();
    }
    // Frames until the server has read a whole message from `peer` into `message`, at most 200 of
    // them; false when none came.
    bool readRequest(loopserver::LoopbackServer& server, int peer, loopserver::Frame& message) {
        // Frames are stepped between the reads because the sending side is the game itself, in
        // this same thread. Waiting on the server alone would leave the client standing still.
        for (int i = 0; i < 200; ++i) {
            step();
            if (server.readFrame(static_cast<size_t>(peer), &message, 5)) {
                return true;
            }
        }
        return false;
    }

    // From the screen's entry or a running set: a reset, the deal, the start and the shuffle, up to a
    // set of ten closed cards (state 0). Every state the screen passes through is noted in `seen`.
    void dealSet(CardLayer* layer, std::vector<int>* seen = nullptr) {
        // The event takes a free reset when one is left and charges the price otherwise: a player
        // with 500 crystals and one free reset keeps 500, one with 123 and none goes down to 117.
        ASSERT_TRUE(raise(CardEvent::kEventReset));
        // Notes a state only when it differs from the last one, so the list holds the order of
        // states and not one entry per frame. It's called right after each event too, because the
        // state changes within the event and a first state could otherwise be missed.
        const auto note = [&] {
            if (seen != nullptr && (seen->empty() || seen->back() != layer->getState())) {
                seen->push_back(layer->getState());
            }
        };
        note();
        ASSERT_TRUE(runUntil([&] {
            note();
            // The state alone is not enough: the screen is in kStateShowing at entry as well, with
            // its cards hidden. The visible start button marks the state reached by a finished
            // deal.
            return layer->getState() == CardLayer::kStateShowing && layer->getStartButton()->isVisible();
        })) << "dealt, state "
            << layer->getState();
        // The faces lie up: the tips ask for the shuffle first, and for a touch once it is done.
        EXPECT_EQ(cardLabelText(layer->getTipsLabel()), cardTexts(CardLayer::kShuffleTipText));
        ASSERT_TRUE(raise(CardEvent::kEventStart));
        note();
        ASSERT_TRUE(runUntil([&] {
            note();
            return layer->getState() == CardLayer::kStateRunning;
        })) << "shuffled, state "
            << layer->getState();
        EXPECT_EQ(cardLabelText(layer->getTipsLabel()), cardTexts(CardLayer::kTipsText));
        settle(0.2);
    }

    void tap(const ge::GEPoint& at) { gametest::tapAtDesignPoint(at); }
    // The result tells that the event was taken, not that it had an effect. Busy states ignore a
    // card or a reset and still answer true, so tests check the state and the crystals besides.
    static bool raise(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = CardEvent::kReceiverName;
        return GK::dispatchEvent(-1, event);
    }
    // Opens card `index` by a tap on its place, or by its event.
    void take(int index, bool byEvent) {
        // Card events count from 1 and places from 0, so place 0 is opened by event 1. Both ways
        // must lead to the same charge and reward.
        if (byEvent) {
            EXPECT_TRUE(raise(index + 1));
        } else {
            tap(cardPlace(index));
        }
    }
    // The message boxes on `parent`, oldest first, by the text they show.
    static std::vector<std::string> messages(ge::GENode* parent) {
        // Goes over the direct children only and tells boxes from other nodes by their type. A
        // parent without children may have a null array, which gives an empty list.
        std::vector<std::string> shown;
        const ge::GEArray* children = parent->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* box = dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
                shown.push_back(cardLabelText(box->getContent()->findObjectByName("ID_INFORMATION", 1)));
            }
        }
        return shown;
    }
    static void closeMessages(ge::GENode* parent) {
        // The boxes are gathered first and closed afterwards, so a box that leaves its parent on
        // closing can't shift the array while it is being walked.
        std::vector<CommonTMDDlg*> boxes;
        const ge::GEArray* children = parent->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* box = dynamic_cast<CommonTMDDlg*>(static_cast<ge::GENode*>(children->objectAtIndex(i)))) {
                boxes.push_back(box);
            }
        }
        for (CommonTMDDlg* box : boxes) {
            box->close();
        }
    }
    // What the player holds of each reward kind, to tell which reward a card granted.
    struct Holdings {
        // For the hero and the tower this is the state entry in the record, which is 1 once the
        // card has granted it. A copy taken before a touch serves as the expected value for each
        // kind the card did not give.
        int crystals;
        int hero;
        int tower;
    };
    Holdings holdings() const {
        return {player->getCrystals(), player->record().heroState[kCardHeroId],
                player->record().towerState[kCardTowerId]};
    }
    // Looked up again at each call, since the layer is a new one after every openScreen(). The
    // result is used without a null check, so it needs a description that has the button.
    static GK::Object* findReset(CardLayer* layer) { return layer->getContent()->findObjectByName("ID_RESET", 1); }
    static GK::Object* findFreeReset(CardLayer* layer) {
        return layer->getContent()->findObjectByName("ID_FREE_RESET", 1);
    }
    // The colour drawn at the centre of card place `index`.
    RGBA drawnAt(int index) {
        const ge::GEPoint at = cardPlace(index);
        return readPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    }
};

// Follows one set from entry to ten closed cards. With no free reset the first deal is paid, so
// 123 crystals become 117 on the player, in the save and, after rolling, in the counter.
TEST_F(CardSceneTest, TheScreenOpensWithHiddenCardsAndItsCountersAndDealsTenFacesThatTurnIntoClosedShuffledBacks) {
    CardLayer* layer = openScreen(123, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getState(), CardLayer::kStateShowing);
    EXPECT_EQ(cardLabelText(layer->getCrystalLabel()), "123");
    EXPECT_EQ(cardLabelText(layer->getResetPriceLabel()), std::to_string(kResetPrice));
    EXPECT_EQ(cardLabelText(layer->getTipsLabel()), cardTexts(CardLayer::kEntryTipText)) << "how a set starts";
    EXPECT_FALSE(layer->getStartButton()->isVisible());
    std::set<std::string> rewards;
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        ASSERT_NE(layer->getCard(i), nullptr) << i;
        EXPECT_FALSE(layer->getCard(i)->isVisible()) << i;
        EXPECT_EQ(layer->getCard(i)->getTag(), CardLayer::kFirstCardTag + i);
        EXPECT_EQ(layer->getCardPlace(i).x, cardPlace(i).x);
        EXPECT_EQ(layer->getCardPlace(i).y, cardPlace(i).y);
        // The rewards are drawn before any card can be seen. The table holds twelve, ten amounts
        // with a hero and a tower, so each set leaves two out, and ten different strings mean no
        // reward was dealt twice.
        rewards.insert(describeCardReward(layer->getRewardBehind(i)));
        EXPECT_FALSE(testsupport::pixelWithin(drawnAt(i), colourOf(layer->getRewardBehind(i)), 4))
            << "card " << i << " is hidden";
    }
    EXPECT_EQ(rewards.size(), 10u) << "ten different rewards";

    // A paid reset, the deal, the start and the shuffle.
    std::vector<int> seen;
    ASSERT_NO_FATAL_FAILURE(dealSet(layer, &seen));
    // The run begins with kStateClosing although no card is visible yet, because entry counts as a
    // showing state. kStateShowing comes once in the list, for the dealt faces that wait for the
    // start.
    EXPECT_EQ(seen, (std::vector<int>{CardLayer::kStateClosing, CardLayer::kStateGathering, CardLayer::kStateDealing,
                                      CardLayer::kStateShowing, CardLayer::kStateStarting, CardLayer::kStateRunning}));
    EXPECT_EQ(player->getCrystals(), 123 - kResetPrice);
    EXPECT_EQ(savedRecord().crystals, 123 - kResetPrice);
    // The player's crystals change at once, but the label rolls towards the new number over
    // several frames. Reading it without this wait would catch a number in between.
    settle(1.0);
    EXPECT_EQ(cardLabelText(layer->getCrystalLabel()), std::to_string(123 - kResetPrice)) << "the counter rolled";
    EXPECT_FALSE(layer->getStartButton()->isVisible());
    rewards.clear();
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        CardSprite* card = layer->getCard(i);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible() && card->isClosed()) << i;
        EXPECT_FALSE(layer->getPlaceholder(i)->isVisible()) << i;
        EXPECT_TRUE(testsupport::pixelNear(drawnAt(i), kBackColour, 4)) << "card " << i << " shows its back";
        rewards.insert(describeCardReward(layer->getRewardBehind(i)));
    }
    EXPECT_EQ(rewards.size(), 10u);
    EXPECT_EQ(rewards.count("none"), 0u);
}

// The price depends on k, the number of cards already taken, and not on the place. In the run from
// right to left the second card is place 8 and costs 2; in the scattered run it is place 2 and
// costs 2 as well.
TEST_F(CardSceneTest, EachCardCostsThePriceOfHowManyWereTakenBeforeWhateverTheOrderAndTheSaveHoldsChargeAndReward) {
    struct Case {
        const char* name;
        std::vector<int> order;
        bool byEvent; // the events 1..10 instead of taps
    } const cases[] = {
        {"left to right by taps", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"right to left by events", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, true},
        {"scattered by taps", {7, 2, 9, 0, 5, 3, 8, 1, 6, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::srand(5);
        CardLayer* layer = openScreen(500, 1);
        ASSERT_NE(layer, nullptr);
        ASSERT_NO_FATAL_FAILURE(dealSet(layer));
        ASSERT_EQ(player->getCrystals(), 500) << "the free reset";
        ASSERT_EQ(player->record().freeCardResetsLeft, 0);
        // Noted before any card is opened, because a set may have been dealt without the hero or
        // the tower. The check at the end of the case then expects a grant only for the kinds that
        // were in it.
        std::set<int> types;
        for (int i = 0; i < CardLayer::kCardCount; ++i) {
            types.insert(layer->getRewardBehind(i)->type);
        }
        const auto setHas = [&](int type) { return types.count(type) > 0; };
        for (size_t k = 0; k < c.order.size(); ++k) {
            const int index = c.order[k];
            SCOPED_TRACE(testing::Message() << "card " << index << ", taken " << k + 1 << "th");
            // Read before the touch and still right after it, since openScreen() leaves the
            // exchange rule off and no other reward can come behind the card.
            const CardRewardBase* reward = layer->getRewardBehind(index);
            ASSERT_NE(reward, nullptr);
            const Holdings before = holdings();
            take(index, c.byEvent);
            ASSERT_EQ(layer->getState(), CardLayer::kStateOpening);
            const int gained =
                reward->type == CardRewardBase::kCrystals ? static_cast<const CardRewardCrystals*>(reward)->cnt : 0;
            // Charge and grant both happen within the touch, before any frame is stepped. A third
            // card with 25 crystals behind it costs 3, so the player ends 22 higher.
            EXPECT_EQ(player->getCrystals(), before.crystals - kCardPrices[k] + gained);
            // The save right after the charge already holds the reward.
            const PlayerRecord saved = savedRecord();
            EXPECT_EQ(saved.crystals, player->getCrystals());
            EXPECT_EQ(saved.heroState[kCardHeroId], reward->type == CardRewardBase::kHero ? 1 : before.hero);
            EXPECT_EQ(saved.towerState[kCardTowerId], reward->type == CardRewardBase::kTower ? 1 : before.tower);
            const Holdings opened = holdings();
            // The opening has to end before the next touch, as touches are ignored until then.
            // What follows also reads the face and the tips, which belong to the opened card.
            ASSERT_TRUE(runUntil([&] { return layer->getState() != CardLayer::kStateOpening; }));
            EXPECT_EQ(holdings().crystals, opened.crystals) << "the flight grants nothing more";
            EXPECT_EQ(layer->getCardsLeft(), 9 - static_cast<int>(k));
            EXPECT_TRUE(layer->getCard(index)->isOpen());
            // The line of tips first says what the card gave, which its face's caption says too.
            const std::string given = CardLayer::describeCard(layer->getRewardBehind(index));
            EXPECT_EQ(CardSprite::getCaption(layer->getCard(index)->getFace()), given);
            // A reward that describeCard() has no words for adds no "won" part, and the line
            // starts with the next price.
            const std::string won = given.empty() ? "" : "won " + given + " ";
            if (reward->type == CardRewardBase::kCrystals) {
                EXPECT_EQ(given, std::to_string(static_cast<const CardRewardCrystals*>(reward)->cnt) + " cr");
            }
            // After the tenth card there is no next price; reading kCardPrices[k + 1] there would
            // go past the end of the array. The state differs as well: the screen goes back to
            // kStateRunning with no card left instead of waiting in kStateBuying.
            if (k + 1 < c.order.size()) {
                EXPECT_EQ(layer->getState(), CardLayer::kStateBuying);
                EXPECT_EQ(cardLabelText(layer->getTipsLabel()), won + "next " + std::to_string(kCardPrices[k + 1]));
            } else {
                EXPECT_EQ(cardLabelText(layer->getTipsLabel()), won + cardTexts(CardLayer::kAllTakenText));
            }
        }
        EXPECT_EQ(layer->getState(), CardLayer::kStateRunning);
        // A hero or tower of the set was granted with its card; one the draw left out was not.
        EXPECT_EQ(player->record().heroState[kCardHeroId] == 1, setHas(CardRewardBase::kHero));
        EXPECT_EQ(player->record().towerState[kCardTowerId] == 1, setHas(CardRewardBase::kTower));

        // No card is left: a touch and the start tell so, and change nothing.
        const int crystals = player->getCrystals();
        tap(cardPlace(c.order[0]));
        EXPECT_EQ(messages(layer), std::vector<std::string>{cardTexts(CardLayer::kNoCardLeftText)});
        closeMessages(layer);
        EXPECT_TRUE(raise(CardEvent::kEventStart));
        EXPECT_EQ(messages(layer), std::vector<std::string>{cardTexts(CardLayer::kNoCardLeftText)});
        closeMessages(layer);
        EXPECT_EQ(player->getCrystals(), crystals);
    }
}

// Touching a hero or tower may bring another card to that place before it opens. The test plays
// whole sets and checks that the exchange moves sprite and reward together, that the player gets
// what lies behind the opened card, and that no reward is lost or granted twice.
TEST_F(CardSceneTest, TheFirstOpeningsMayExchangeAHeroOrTowerAndEveryFaceShowsTheRewardItGranted) {
    struct Case {
        int count;
        int ratio;
        bool exchanged; // a hero or tower touched is exchanged for crystals
    } const cases[] = {
        {10, -1, true},  // every roll is above the ratio
        {10, 99, false}, // no roll is
        {0, -1, false},  // no opening falls under the rule
    };
    // Counts exchanges over all cases and seeds. Were no hero or tower ever dealt, the checks on
    // exchanges would pass without running, and the last line of the test turns that into a
    // failure.
    int exchanges = 0;
    for (const Case& c : cases) {
        for (unsigned seed : {3u, 11u, 29u}) {
            SCOPED_TRACE(testing::Message() << "count " << c.count << ", ratio " << c.ratio << ", seed " << seed);
            std::srand(seed);
            CardLayer* layer = openScreen(500, 1);
            ASSERT_NE(layer, nullptr);
            ASSERT_NO_FATAL_FAILURE(dealSet(layer));
            // Set after the opening, which has just switched the rule off. Resetting and dealing
            // open no card, so these values are in place for the first card of the set.
            gameSettings().rascally_count = c.count;
            gameSettings().rascally_ratio = c.ratio;
            // The hero and tower cards first, then the rest.
            std::vector<int> order;
            // Heroes and towers go first, while many crystal cards are still closed and there is
            // something to exchange them with. Taken last, they would mostly be left without a
            // partner.
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < CardLayer::kCardCount; ++i) {
                    const bool special = layer->getRewardBehind(i)->type != CardRewardBase::kCrystals;
                    if (special == (pass == 0)) {
                        order.push_back(i);
                    }
                }
            }
            std::set<const CardRewardBase*> granted;
            for (int index : order) {
                CardSprite* touched = layer->getCard(index);
                if (!touched->isClosed()) {
                    continue; // moved here by an exchange and already opened
                }
                // Kept as a pointer, so that an exchange is seen as a different reward behind the
                // same place after the touch.
                const CardRewardBase* before = layer->getRewardBehind(index);
                // Which closed cards the touched one could be exchanged with.
                bool crystalsClosed = false;
                bool otherTypeClosed = false;
                for (int j = 0; j < CardLayer::kCardCount; ++j) {
                    if (j != index && layer->getCard(j)->isClosed()) {
                        crystalsClosed |= layer->getRewardBehind(j)->type == CardRewardBase::kCrystals;
                        otherTypeClosed |= layer->getRewardBehind(j)->type != before->type;
                    }
                }
                const Holdings held = holdings();
                tap(cardPlace(index));
                ASSERT_EQ(layer->getState(), CardLayer::kStateOpening) << "card " << index;
                const CardRewardBase* behind = layer->getRewardBehind(index);
                const bool swapped = behind != before;
                // Three situations: crystals and cards without a closed card of another type must
                // stay; with crystals still closed, the case decides whether an exchange happens.
                // When only a hero and a tower face each other, neither outcome is demanded, and
                // the checks further down hold for both.
                if (before->type == CardRewardBase::kCrystals || !otherTypeClosed) {
                    EXPECT_FALSE(swapped) << "crystals stay, and so does a card nothing can be exchanged with";
                } else if (crystalsClosed) {
                    // Exchanges go on until crystals come behind the card.
                    EXPECT_EQ(swapped, c.exchanged) << "card " << index << " with " << describeCardReward(before);
                    if (swapped) {
                        EXPECT_EQ(behind->type, CardRewardBase::kCrystals);
                    }
                }
                exchanges += swapped ? 1 : 0;
                if (swapped) {
                    EXPECT_NE(layer->getCard(index), touched) << "another sprite came to the place";
                    EXPECT_EQ(layer->getCard(index)->getPosition().x, cardPlace(index).x);
                    EXPECT_TRUE(touched->isClosed()) << "the touched sprite went, closed, with its reward";
                    // Searches the ten places for the sprite that was touched. It must have gone
                    // to another place with its old reward still behind it; -1 would mean it
                    // dropped out of the set.
                    const int to = [&] {
                        for (int j = 0; j < CardLayer::kCardCount; ++j) {
                            if (layer->getCard(j) == touched) {
                                return j;
                            }
                        }
                        return -1;
                    }();
                    ASSERT_GE(to, 0);
                    EXPECT_EQ(layer->getRewardBehind(to), before);
                    EXPECT_EQ(touched->getPosition().x, cardPlace(to).x);
                }
                // Exactly the reward behind the opened card was granted.
                const int price = kCardPrices[layer->getCardsOpened() - 1];
                const int gained =
                    behind->type == CardRewardBase::kCrystals ? static_cast<const CardRewardCrystals*>(behind)->cnt : 0;
                EXPECT_EQ(player->getCrystals(), held.crystals - price + gained);
                EXPECT_EQ(player->record().heroState[kCardHeroId],
                          behind->type == CardRewardBase::kHero ? 1 : held.hero);
                EXPECT_EQ(player->record().towerState[kCardTowerId],
                          behind->type == CardRewardBase::kTower ? 1 : held.tower);
                // The set refuses a pointer it already holds, so a reward granted at two places
                // fails here, and the size of 10 after the loop shows that none was left out.
                EXPECT_TRUE(granted.insert(behind).second) << "granted once: " << describeCardReward(behind);
                ASSERT_TRUE(runUntil([&] { return layer->getState() != CardLayer::kStateOpening; }));
                // The face drawn at the place is the reward's.
                EXPECT_TRUE(testsupport::pixelNear(drawnAt(index), colourOf(behind), 4))
                    << "card " << index << " shows " << describeCardReward(behind);
            }
            EXPECT_EQ(granted.size(), 10u) << "every reward of the set once";
            // Looks at all ten faces again once the set is finished, since a later exchange might
            // have disturbed a card that was right when it opened.
            for (int i = 0; i < CardLayer::kCardCount; ++i) {
                EXPECT_TRUE(testsupport::pixelNear(drawnAt(i), colourOf(layer->getRewardBehind(i)), 4)) << i;
            }
        }
    }
    EXPECT_GT(exchanges, 0) << "the seeds deal a hero or a tower";
}

// Here the charge is the only change a card makes, so a save tied to the reward alone would miss
// it. The first card costs 0 and the second 2, which leaves 100 and then 98 crystals, in the save
// too.
TEST_F(CardSceneTest, ThePriceIsSavedEvenWhenTheRewardBehindTheCardGivesNothing) {
    // Amounts of 0 and below grant nothing.
    data.writeEncoded(CardLayer::kRewardTablePath, cardTable(10, 10, 10, -45));
    std::srand(6);
    CardLayer* layer = openScreen(100, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(dealSet(layer));
    std::vector<int> crystalCards;
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        if (layer->getRewardBehind(i)->type == CardRewardBase::kCrystals) {
            crystalCards.push_back(i);
        }
    }
    // At most two of the ten cards can be the hero and the tower, so at least eight crystal cards
    // are there. The check guards the two lookups by index below.
    ASSERT_GE(crystalCards.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        tap(cardPlace(crystalCards[static_cast<size_t>(k)]));
        ASSERT_EQ(layer->getState(), CardLayer::kStateOpening);
        EXPECT_EQ(player->getCrystals(), 100 - kCardPrices[0] - (k == 1 ? kCardPrices[1] : 0));
        EXPECT_EQ(savedRecord().crystals, player->getCrystals()) << "card " << k + 1;
        ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }));
    }
}

// Twelve cases: a free reset or none, 5 or 6 crystals against a price of 6, and three states to
// reset from. Only no free reset together with 5 crystals is refused; a free one works with 5
// crystals too.
TEST_F(CardSceneTest, AResetIsFreeWhileOneIsLeftElsePaidWhenTheCrystalsCoverIt) {
    enum From { kAtEntry, kShuffled, kOneTaken };
    struct Case {
        int freeLeft;
        int crystalsOverPrice;
        From from;
    };
    std::vector<Case> cases;
    for (int freeLeft : {1, 0}) {
        for (int over : {-1, 0}) {
            for (From from : {kAtEntry, kShuffled, kOneTaken}) {
                cases.push_back({freeLeft, over, from});
            }
        }
    }
    // Indexed by the From value, so the order has to match the enumerators.
    const char* const fromNames[] = {"state 4 at entry", "state 0 after the shuffle", "state 7"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free resets " << c.freeLeft << ", crystals price" << c.crystalsOverPrice
                                        << ", " << fromNames[c.from]);
        std::srand(17);
        CardLayer* layer = openScreen(500, 1);
        ASSERT_NE(layer, nullptr);
        int expectedState = CardLayer::kStateShowing;
        if (c.from != kAtEntry) {
            ASSERT_NO_FATAL_FAILURE(dealSet(layer));
            expectedState = CardLayer::kStateRunning;
        }
        if (c.from == kOneTaken) {
            tap(cardPlace(3));
            ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }));
            expectedState = CardLayer::kStateBuying;
        }
        // Written once the starting state is reached, so the charges on the way there don't
        // matter. The frames after it let the screen notice the new values before its buttons and
        // price are read.
        arrange(player)->crystals = kResetPrice + c.crystalsOverPrice;
        arrange(player)->freeCardResetsLeft = c.freeLeft;
        settle(0.2);
        // The button and the price shown follow the free resets left.
        EXPECT_EQ(findFreeReset(layer)->isVisible(), c.freeLeft > 0);
        EXPECT_EQ(findReset(layer)->isVisible(), c.freeLeft == 0);
        EXPECT_EQ(cardLabelText(layer->getResetPriceLabel()), c.freeLeft > 0 ? "0" : std::to_string(kResetPrice));
        const int cardsLeft = layer->getCardsLeft();

        ASSERT_TRUE(raise(c.freeLeft > 0 ? CardEvent::kEventFreeReset : CardEvent::kEventReset));
        const bool refused = c.freeLeft == 0 && c.crystalsOverPrice < 0;
        if (refused) {
            EXPECT_NE(CommonDialog::getOpen(), nullptr) << "the crystal-shop prompt";
            EXPECT_EQ(layer->getState(), expectedState);
            // A refused reset takes nothing: the player keeps the 5 crystals, one short of the
            // price, and the state and the cards left stay as they were. The prompt is then closed
            // so that the next case starts without one.
            EXPECT_EQ(player->getCrystals(), kResetPrice - 1);
            EXPECT_EQ(layer->getCardsLeft(), cardsLeft);
            CommonDialog::close();
            continue;
        }
        EXPECT_EQ(CommonDialog::getOpen(), nullptr);
        // A free reset leaves the 5 or 6 crystals alone, while a paid one uses up exactly the 6
        // the player has, which shows that the price itself is enough.
        EXPECT_EQ(player->getCrystals(), c.freeLeft > 0 ? kResetPrice + c.crystalsOverPrice : 0);
        EXPECT_EQ(player->record().freeCardResetsLeft, 0);
        EXPECT_EQ(savedRecord().crystals, player->getCrystals());
        EXPECT_EQ(savedRecord().freeCardResetsLeft, 0);
        // With no card taken the set gathers at once; shown or taken cards turn face down first.
        EXPECT_EQ(layer->getState(), c.from == kShuffled ? CardLayer::kStateGathering : CardLayer::kStateClosing);
        EXPECT_EQ(layer->getCardsLeft(), CardLayer::kCardCount);
        EXPECT_EQ(layer->getCardsOpened(), 0);
        // The check above has shown that the state is already kStateClosing or kStateGathering, so
        // this waits for the newly dealt faces even when the case began in kStateShowing.
        ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateShowing; }));
        settle(0.5);
        EXPECT_TRUE(layer->getStartButton()->isVisible());
        for (int i = 0; i < CardLayer::kCardCount; ++i) {
            EXPECT_TRUE(layer->getCard(i)->isOpen()) << i;
            EXPECT_TRUE(testsupport::pixelNear(drawnAt(i), colourOf(layer->getRewardBehind(i)), 4)) << "face " << i;
        }
        // The free reset is used: the paid button and its price are back.
        EXPECT_TRUE(findReset(layer)->isVisible());
        EXPECT_FALSE(findFreeReset(layer)->isVisible());
        EXPECT_EQ(cardLabelText(layer->getResetPriceLabel()), std::to_string(kResetPrice));
    }
}

// Walks through the five busy states and tries every card, the reset and the way back in each. The
// three free resets cover both deals and leave one over, so a reset in a busy state can't be
// turned away merely for want of one.
TEST_F(CardSceneTest, TouchesAndCardEventsDoNothingWhileCardsTurnFlyOrOpen) {
    std::srand(8);
    CardLayer* layer = openScreen(500, 3);
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(dealSet(layer));
    // One card has to be open beforehand: a reset of ten closed cards would gather at once and
    // never pass through kStateClosing, which is among the states tried below.
    tap(cardPlace(0));
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }));

    // Each busy state is reached, then every card is touched and raised there.
    const auto pokeEveryCard = [&](int state) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        ASSERT_EQ(layer->getState(), state);
        const int crystals = player->getCrystals();
        const int left = layer->getCardsLeft();
        const int opened = layer->getCardsOpened();
        for (int i = 0; i < CardLayer::kCardCount; ++i) {
            tap(cardPlace(i));
            EXPECT_TRUE(raise(i + 1));
        }
        EXPECT_TRUE(raise(CardEvent::kEventReset));
        EXPECT_TRUE(raise(CardEvent::kEventBack));
        EXPECT_EQ(layer->getState(), state);
        EXPECT_EQ(player->getCrystals(), crystals);
        EXPECT_EQ(layer->getCardsLeft(), left);
        EXPECT_EQ(layer->getCardsOpened(), opened);
        EXPECT_EQ(game.getCurrentState(), Game::kStateCard);
        EXPECT_EQ(CommonDialog::getOpen(), nullptr);
    };
    // 6: a card turning, while other closed cards wait.
    tap(cardPlace(1));
    pokeEveryCard(CardLayer::kStateOpening);
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }));
    // 1, 2, 3: the reset turns the open cards, gathers closed new ones and deals them.
    ASSERT_TRUE(raise(CardEvent::kEventFreeReset));
    for (int state : {CardLayer::kStateClosing, CardLayer::kStateGathering, CardLayer::kStateDealing}) {
        ASSERT_TRUE(runUntil([&] { return layer->getState() == state; })) << state;
        pokeEveryCard(state);
    }
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateShowing; }));
    settle(0.5);
    // 5: the cards turn one after another.
    ASSERT_TRUE(raise(CardEvent::kEventStart));
    // Two frames into the start the turning is under way but far from done, so the touches fall in
    // the middle of the chain.
    step();
    step();
    pokeEveryCard(CardLayer::kStateStarting);
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateRunning; }));
    // Touches during the turning must not have left a card face up or stopped the chain, so all
    // ten are looked at once it has ended.
    settle(0.2);
    for (int i = 0; i < CardLayer::kCardCount; ++i) {
        EXPECT_TRUE(layer->getCard(i)->isClosed()) << "the chain ended with ten closed cards: " << i;
    }
}

// Runs the request against a real socket on the local machine, first with replies, then without
// one, and last with hosts that can't be reached. In each case the pending flag must be cleared
// again, as it is what holds back a second request.
TEST_F(CardSceneTest, TheDateIsAskedOnceAtATimeAndItsReplyTellsWhetherAFreeResetIsThere) {
    loopserver::LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    struct Case {
        const char* stored;
        const char* told;
        int freeLeft;
        unsigned shown;
        int freeAfter;
    } const cases[] = {
        {"2026-3-4", "2026-3-5", 0, CardLayer::kFreeResetText, 2},        // a new day refills
        {"2026-3-4", "2026-3-4", 0, CardLayer::kFreeResetsUsedUpText, 0}, // same day, none left
        {"2026-3-4", "2026-3-4", 1, CardLayer::kFreeResetText, 1},        // same day, one left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " then " << c.told << ", free resets " << c.freeLeft);
        CardLayer* layer =
            openScreen(50, c.freeLeft, [&](PlayerRecord& record) { std::strcpy(record.date, c.stored); });
        ASSERT_NE(layer, nullptr);
        gameSettings().vivuru_ip = server.address();
        // The number a new day refills to, which is why the first case goes from 0 to 2 while a
        // reply with the stored date leaves the count alone.
        gameSettings().free_reset_card_times_per_day = 2;
        // One server serves all cases, so connections are compared with the number before the
        // request rather than with a fixed one.
        const size_t peersBefore = server.peerCount();

        // Twice in one frame: one request.
        EXPECT_TRUE(raise(CardEvent::kEventAskDate));
        EXPECT_TRUE(raise(CardEvent::kEventAskDate));
        EXPECT_TRUE(CardLayer::isDateRequestPending());
        const int peer = server.acceptPeer(2000);
        ASSERT_GE(peer, 0);
        loopserver::Frame frame;
        ASSERT_TRUE(readRequest(server, peer, frame));
        EXPECT_EQ(frame.id, NetMessageId::NET_MSG_SERVER_DATE);
        EXPECT_TRUE(frame.payload.empty());
        EXPECT_EQ(server.acceptPeer(100), -1) << "no second connection";
        EXPECT_EQ(server.peerCount(), peersBefore + 1);

        ASSERT_TRUE(server.sendFrame(static_cast<size_t>(peer), NetMessageId::NET_MSG_SERVER_DATE,
                                     loopserver::Payload().text(c.told).bytes()));
        ASSERT_TRUE(runUntil([&] { return !messages(layer).empty(); }, 3.0));
        EXPECT_EQ(messages(layer), std::vector<std::string>{cardTexts(c.shown)});
        EXPECT_FALSE(CardLayer::isDateRequestPending());
        EXPECT_EQ(player->record().freeCardResetsLeft, c.freeAfter);
        if (std::strcmp(c.stored, c.told) != 0) {
            EXPECT_EQ(savedRecord().freeCardResetsLeft, c.freeAfter) << "the refill was saved";
            EXPECT_STREQ(savedRecord().date, c.told);
        }
        closeMessages(layer);
        settle(0.6);
        server.closePeer(static_cast<size_t>(peer));
    }

    // Without a reply the request is given up 5 s after it was sent, and then asked again.
    CardLayer* layer = openScreen(50, 0);
    ASSERT_NE(layer, nullptr);
    gameSettings().vivuru_ip = server.address();
    // Longer than the 5 s limit on purpose. If the wait were measured from the opening of the
    // screen, the request sent after this would be given up at once.
    settle(8.0); // long on the screen before asking
    ASSERT_TRUE(raise(CardEvent::kEventAskDate));
    ASSERT_GE(server.acceptPeer(2000), 0);
    // At 4.5 s the request still waits and a second event opens no connection. One second later,
    // at about 5.5 s, the limit has passed and the next event connects again.
    settle(4.5);
    EXPECT_TRUE(raise(CardEvent::kEventAskDate));
    EXPECT_EQ(server.acceptPeer(100), -1) << "still waiting";
    settle(1.0);
    EXPECT_FALSE(CardLayer::isDateRequestPending());
    EXPECT_TRUE(raise(CardEvent::kEventAskDate));
    EXPECT_GE(server.acceptPeer(2000), 0) << "asked again";

    // A server that cannot be reached: the no-network box on the running scene, and nothing waits.
    gameSettings().vivuru_ip = "no such host";
    // The request sent just before is still waiting for a reply that will not come. With its flag
    // set, the next event would be ignored and the unknown host never tried.
    CardLayer::setDateRequestPending(false);
    EXPECT_TRUE(raise(CardEvent::kEventAskDate));
    EXPECT_EQ(messages(director->getRunningScene()), std::vector<std::string>{cardTexts(CardLayer::kNoDateText)});
    EXPECT_FALSE(CardLayer::isDateRequestPending());
    // Asked again while the box shows: not a second box.
    EXPECT_TRUE(raise(CardEvent::kEventAskDate));
    EXPECT_EQ(messages(director->getRunningScene()).size(), 1u);
    closeMessages(director->getRunningScene());

    // A connection refused in a later frame: the same box, in the frame the refusal is known.
    gameSettings().vivuru_ip = [] {
        loopserver::LoopbackServer gone;
        return gone.address();
    }();
    EXPECT_TRUE(raise(CardEvent::kEventAskDate));
    // The refusal comes from the system in real time, which the stepped clock does not move. The
    // short sleep gives it at least 400 ms over the 200 rounds, and the loop ends with the first
    // box.
    for (int i = 0; i < 200 && messages(director->getRunningScene()).empty(); ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(messages(director->getRunningScene()), std::vector<std::string>{cardTexts(CardLayer::kNoDateText)});
    EXPECT_FALSE(CardLayer::isDateRequestPending());
}

// The first reply answers the request and must end the waiting, so that the rest find nothing to
// answer. A box for each reply would bury the screen.
TEST_F(CardSceneTest, AThousandDateRepliesToOneRequestOpenOneBox) {
    loopserver::LoopbackServer server;
    CardLayer* layer = openScreen(50, 1, [](PlayerRecord& record) { std::strcpy(record.date, "2026-3-4"); });
    ASSERT_NE(layer, nullptr);
    gameSettings().vivuru_ip = server.address();
    ASSERT_TRUE(raise(CardEvent::kEventAskDate));
    const int peer = server.acceptPeer(2000);
    ASSERT_GE(peer, 0);
    loopserver::Frame frame;
    ASSERT_TRUE(readRequest(server, peer, frame));
    // All replies go out in one block of bytes, so many of them can be waiting when the client
    // reads, and not one per frame.
    std::vector<uint8_t> flood;
    for (int i = 0; i < 1000; ++i) {
        const std::vector<uint8_t> reply =
            loopserver::encodeFrame(NetMessageId::NET_MSG_SERVER_DATE, loopserver::Payload().text("2026-3-4").bytes());
        flood.insert(flood.end(), reply.begin(), reply.end());
    }
    ASSERT_TRUE(server.sendRaw(static_cast<size_t>(peer), flood));
    ASSERT_TRUE(runUntil([&] { return !messages(layer).empty(); }, 3.0));
    // Runs on after the first box has come, to give the remaining replies time to be handled.
    // Checking at once could pass before a second box had its chance.
    settle(1.0);
    EXPECT_EQ(messages(layer), std::vector<std::string>{cardTexts(CardLayer::kFreeResetText)});
}

// Two dialogs are open and the tagged child belongs to both together: the first release must leave
// it, the second must remove it. The layer has to be live for this, as the child is looked for on
// it.
TEST_F(CardSceneTest, TheLastPayDialogClosingTakesAwayItsCompanionChild) {
    CardLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    PayDialog* first = PayDialog::create("logo/pay.TMD");
    PayDialog* second = PayDialog::create("logo/pay.TMD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    layer->addChild(first);
    layer->addChild(second);
    layer->addChild(ge::GENode::create(), 0, CardLayer::kPayDialogChildTag);
    PayDialog::releaseInstance();
    EXPECT_NE(layer->getChildByTag(CardLayer::kPayDialogChildTag), nullptr) << "a pay dialog is still there";
    PayDialog::releaseInstance();
    EXPECT_EQ(layer->getChildByTag(CardLayer::kPayDialogChildTag), nullptr);
    // Called once more by hand with the child already gone, as can happen when a dialog closes
    // that never had one. The screen must stay as it is.
    CardScene::onPayDialogClosed(); // with no such child: nothing
    settle(0.2);
    EXPECT_EQ(game.getCurrentState(), Game::kStateCard);
}

// The counter has to follow the player's crystals and not just the screen's own charges and
// rewards. Neither case touches a card, so 123 becomes 223 through the pack and 163 through the
// code.
TEST_F(CardSceneTest, CrystalsGainedWhileTheScreenShowsRollIntoItsCounter) {
    // Crystals come while the screen shows from elsewhere than its cards: a pack bought in the pay
    // dialog over it, a redeem code entered over it.
    struct Case {
        const char* how;
        std::function<void(CardLayer*)> gain;
        int gained;
    };
    const Case cases[] = {
        {"a pack bought in the pay dialog",
         [](CardLayer* layer) {
             PayDialog* dialog = PayDialog::create("logo/pay.TMD");
             ASSERT_NE(dialog, nullptr);
             layer->addChild(dialog);
             // Reports the purchase to the dialog directly, so no store is needed. The pack's 100
             // crystals come from the store table that SetUp wrote.
             dialog->onPurchaseSucceeded("pack_1");
             PayDialog::releaseInstance();
         },
         100},
        {"a redeem code", [](CardLayer*) { Rewards::grantCrystals(40, Rewards::Source::kRedeemCode); }, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CardLayer* layer = openScreen(123, 0);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(cardLabelText(layer->getCrystalLabel()), "123");
        // An ASSERT inside the lambda ends only the lambda. The wrapper passes such a failure on
        // and stops the test here.
        ASSERT_NO_FATAL_FAILURE(c.gain(layer));
        ASSERT_EQ(player->getCrystals(), 123 + c.gained);
        settle(2.0);
        EXPECT_EQ(cardLabelText(layer->getCrystalLabel()), std::to_string(123 + c.gained))
            << "the counter shows the crystals the player holds";
        closeMessages(layer);
        // Leaves the card screen and lets the change finish, so the next case opens a new layer
        // whose counter starts at 123 again.
        game.changeState(Game::kStateMain);
        settle(1.5);
    }
}

// While a card opens, the back event is taken but the game stays in the card state. Once the
// screen waits for the next card, the same event changes to the map at once.
TEST_F(CardSceneTest, TheBackButtonLeavesForTheMapOnlyBetweenOpenings) {
    std::srand(4);
    CardLayer* layer = openScreen(500, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(dealSet(layer));
    tap(cardPlace(2));
    ASSERT_EQ(layer->getState(), CardLayer::kStateOpening);
    EXPECT_TRUE(raise(CardEvent::kEventBack));
    EXPECT_EQ(game.getCurrentState(), Game::kStateCard);
    ASSERT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateBuying; }));
    EXPECT_TRUE(raise(CardEvent::kEventBack));
    EXPECT_EQ(game.getCurrentState(), Game::kStateMap);
    // The state changes before the old layer is gone. After these frames no layer is live, and a
    // card event raised then must still be taken without one to act on.
    settle(1.5);
    EXPECT_EQ(CardLayer::getLive(), nullptr);
    EXPECT_TRUE(raise(CardEvent::kEventFirstCard)) << "taken without a screen";
}

// Card places, the three labels and a full reward table are needed to open; buttons are not. The
// table cases run with the complete description back in place, so that a refusal can only come
// from the table.
TEST_F(CardSceneTest, AMissingPartOrAnIncompleteRewardTableKeepsTheScreenFromOpening) {
    for (const char* missing : {"group_1", "group_7", "group_10", "crystals_cnt", "refresh_crystals_cnt", "tips"}) {
        SCOPED_TRACE(missing);
        writeScreen(cardDescription(missing));
        EXPECT_EQ(openScreen(), nullptr);
        EXPECT_NE(game.getCurrentState(), Game::kStateCard);
    }
    writeScreen(cardDescription());
    struct Table {
        const char* name;
        std::string text;
    } const tables[] = {
        {"nine crystal amounts", cardTable(9)},
        {"no hero that can be drawn", cardTable(10, 0, 10)},
        {"no tower that can be drawn", cardTable(10, 10, 0)},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        // The table is held by a singleton and its parsed text by a cache. Both are emptied, or
        // the next opening could go on with the table of the case before.
        CardRewards::getInstance()->clear();
        data.writeEncoded(CardLayer::kRewardTablePath, table.text);
        GK::clearCDCache();
        EXPECT_EQ(openScreen(), nullptr);
    }
    CardRewards::getInstance()->clear();
    data.writeEncoded(CardLayer::kRewardTablePath, cardTable());
    GK::clearCDCache();
    // Buttons are not required: without the start button the screen opens and deals.
    writeScreen(cardDescription("ID_START"));
    CardLayer* layer = openScreen();
    ASSERT_NE(layer, nullptr);
    // dealSet() can't be used here, because it asks the start button whether it is visible. The
    // reset is paid from the default 500 crystals and moves the state away from kStateShowing, so
    // the wait below ends with the new deal and not with the state at entry.
    ASSERT_TRUE(raise(CardEvent::kEventReset));
    EXPECT_TRUE(runUntil([&] { return layer->getState() == CardLayer::kStateShowing; }));
}

} // namespace
