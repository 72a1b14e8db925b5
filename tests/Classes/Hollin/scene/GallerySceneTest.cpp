// The gallery and its book choice over a small data folder and a fresh save, drawn headless and touched
// through the engine's dispatcher: the unlock rule, paging, a book that does not exist, what a locked
// and an open entry show (read back from the drawn frame), selection by touch, the parts the
// description must have, and the book choice's events and news badge.
#include "scene/GalleryScene.h"

#include "AssetCodec.h"
#include "DesignTouch.h"
#include "GameScreenFixture.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RecordingGameScene.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/Game.h"
#include "base/GESet.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "hud/AttrGroupControl.h"
#include "nodes/GEScene.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "scene/SelectGalleryScene.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;

// pictureSide tells an open entry from a locked one by width alone, so this side and the small
// lock's must stay different.
constexpr float kIconSide = 40.0f;      // an open entry's small picture
constexpr float kLockSmallSide = 20.0f; // the small lock
// The same point as the head group's src_x and src_y in galleryDescription. The big picture's
// pixel is read here, so the two must change together.
const ge::GEPoint kHeadAt(600.0f, 300.0f);

// Where the fixture's description puts holder i (0..8).
ge::GEPoint holderCentre(int i) {
    // Three columns 80 apart, rows going down from y 400. Holder 5 is column 2, row 1: x = 60 +
    // 160 = 220, y = 400 - 80 = 320.
    return ge::GEPoint(60.0f + 80.0f * (i % 3), 400.0f - 80.0f * (i / 3));
}

// Builds the gallery's description, leaving out the part named `without`. The default empty name
// matches no part, so nothing is left out. With `descIsGroup` the part "desc" is there under its
// name but as a Group instead of a text label.
CDText galleryDescription(const std::string& without = "", bool descIsGroup = false) {
    CDText root{"Root", {{"name", "gallery"}}, {}};
    const auto add = [&](const CDText& child) {
        // Compares the first attribute, so every part added here must list its name first.
        if (child.attributes[0].second != without) {
            root.children.push_back(child);
        }
    };
    for (int i = 0; i < 9; ++i) {
        const ge::GEPoint at = holderCentre(i);
        add(CDText{"Group",
                   {{"name", "pic_" + std::to_string(i)},
                    {"src_x", std::to_string(static_cast<int>(at.x))},
                    {"src_y", std::to_string(static_cast<int>(at.y))}},
                   {}});
    }
    add(CDText{"Group", {{"name", "head"}, {"src_x", "600"}, {"src_y", "300"}}, {}});
    // The attribute holders stand at y 200, 170, 140 and 110.
    for (int i = 0; i < 4; ++i) {
        add(CDText{"Group",
                   {{"name", "attr_" + std::to_string(i)}, {"src_x", "500"}, {"src_y", std::to_string(200 - 30 * i)}},
                   {}});
    }
    if (descIsGroup) {
        add(CDText{"Group", {{"name", "desc"}}, {}});
    } else {
        add(CDText{"UILabelTTF",
                   {{"name", "desc"},
                    {"src_x", "500"},
                    {"src_y", "100"},
                    {"text", "-"},
                    {"font_name", "interface"},
                    {"font_size", "14"},
                    {"h_align", "left"},
                    {"v_align", "top"}},
                   {}});
    }
    return root;
}

// An entry of book `kind` unlocked at gate `gate`, sub gate `subGate`, with the six attributes
// "1".."6" unless `stats` is false.
CDText galleryEntry(int id, int kind, int gate, int subGate, bool stats = true) {
    CDText entry = gametest::galleryRecord(id);
    // The book the entry belongs to; the gallery lists the entries whose type equals the chosen
    // kind.
    entry.set("gallery_type", std::to_string(kind));
    entry.set("icon", "ui/g.png");
    entry.set("icon_big", "ui/gb.png");
    entry.set("description", "entry " + std::to_string(id));
    entry.set("lock_gate", std::to_string(gate));
    entry.set("lock_sub_gate", std::to_string(subGate));
    // The values count up in the order of the keys below, so life is "1" and attack_range "4". The
    // attribute test relies on this order to know which value belongs in which holder.
    int value = 1;
    for (const char* key : {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"}) {
        entry.set(key, stats ? std::to_string(value++) : "null");
    }
    return entry;
}

// Takes the default game data, drops its Gallery records and appends the given ones. The item
// counts in the tests then depend on `entries` alone, while the other tables stay as the game
// needs them.
CDText galleryTables(const std::vector<CDText>& entries) {
    CDText table = gametest::defaultGameData();
    std::vector<CDText> kept;
    for (const CDText& record : table.children) {
        if (record.type != "Gallery") {
            kept.push_back(record);
        }
    }
    kept.insert(kept.end(), entries.begin(), entries.end());
    table.children = kept;
    return table;
}

// Returns "?" when the object is no label or has no core label. A locked entry is expected to have
// an empty text, and "?" keeps a missing label from passing for one.
std::string galleryLabelText(GK::Object* object) {
    auto* label = dynamic_cast<GK::UILabelTTF*>(object);
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "?";
}

// Runs the real gallery and book choice scenes on files written for each test. A test normally
// calls open or enter, which load the tables and start a new game, then raises events or taps and
// reads the live layer.
class GallerySceneTest : public testsupport::GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        Game::registerScene(Game::kStateGallery, [] { return static_cast<IGameScene*>(new GalleryScene()); });
        Game::registerScene(Game::kStateSelectGallery,
                            [] { return static_cast<IGameScene*>(new SelectGalleryScene()); });
        const auto solid = [this](const std::string& path, int side, uint8_t r, uint8_t g, uint8_t b) {
            data.writeEncoded(path, imagefixtures::encodeSolidPng(side, side, r, g, b));
        };
        // The small and the big picture share one green and differ in size, while the lock sheet
        // is yellow. Width therefore tells the holders' contents apart, and colour tells what is
        // drawn at the head.
        solid("ui/g.png", static_cast<int>(kIconSide), 0, 200, 0);
        solid("ui/gb.png", 60, 0, 200, 0);
        for (const char* key : {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"}) {
            solid(std::string("ui/attr_") + key + ".png", 10, 100, 100, 100);
        }
        writeLockSheet();
        writeScreens(galleryDescription());
        data.install();
    }
    // The game closes first, while its scenes are still registered. The factories and the chosen
    // kind are static and outlive the fixture, so they are reset here; otherwise the next test
    // would start with this one's book.
    void TearDown() override {
        closeGame();
        Game::registerScene(Game::kStateGallery, nullptr);
        Game::registerScene(Game::kStateSelectGallery, nullptr);
        GalleryLayer::setChosenKind(0);
        GameScreenFixture::TearDown();
    }

    // The lock pictures: one yellow texture, the small lock 20 x 20 at its left, the big one 60 x 60.
    void writeLockSheet() {
        // The sheet is exactly as wide as its two frames: the small lock takes x 0 to 20 and the
        // big one x 20 to 80.
        data.writeEncoded("picture/gallrypic_1.png", imagefixtures::encodeSolidPng(80, 60, 250, 220, 0));
        // Writes one frame entry at the sheet's top edge. The original size equals the frame's
        // size and the offsets are 0, so the picture is untrimmed and its content size is `side`.
        const auto frame = [](const std::string& name, int x, int side) {
            return "<key>" + name + "</key><dict><key>x</key><integer>" + std::to_string(x) +
                   "</integer><key>y</key><integer>0</integer><key>width</key><integer>" + std::to_string(side) +
                   "</integer><key>height</key><integer>" + std::to_string(side) +
                   "</integer><key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
                   "<key>originalWidth</key><integer>" +
                   std::to_string(side) + "</integer><key>originalHeight</key><integer>" + std::to_string(side) +
                   "</integer></dict>\n";
        };
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(data.path() + "picture/gallrypic_1.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n"
            << frame("gallery_lock_small.png", 0, static_cast<int>(kLockSmallSide)) << frame("gallery_lock.png", 20, 60)
            << "</dict></dict></plist>\n";
    }
    // Writes the three descriptions the two scenes use and then drops the cached ones. A test may
    // call it again in the middle to swap the gallery's description, and without the drop the
    // earlier one could still be used.
    void writeScreens(const CDText& gallery) {
        data.writeEncoded(GalleryLayer::kContentPath, gallery.str());
        data.writeEncoded(GalleryLayer::kSelectEffectPath, CDText{"Root", {{"name", "select"}}, {}}.str());
        data.writeEncoded(SelectGalleryLayer::kContentPath, CDText{"Root", {{"name", "books"}}, {}}.str());
        forgetDescriptions();
    }
    // The descriptions built so far are read again from the folder.
    static void forgetDescriptions() {
        GK::clearCDCache();
        GK::TMD::clearCache(1);
    }

    // Starts the game with a new game in slot 1 at campaign frontier (gate, subGate), then enters
    // `state` with book `kind` chosen.
    void enter(int state, const CDText& tables, int kind, int gate = 0, int subGate = 0,
               const std::function<void(PlayerRecord&)>& prepare = nullptr) {
        // A failed assertion here leaves this helper but not the test that called it, so callers
        // check the state they expect afterwards.
        ASSERT_TRUE(loadTables(tables));
        enterWithNewGame(state, [&](PlayerRecord& record) {
            record.progressGate = gate;
            record.progressSubGate = subGate;
            // Runs after the frontier is set, so a test can override any field of the fresh
            // record.
            if (prepare) {
                prepare(record);
            }
            GalleryLayer::setChosenKind(kind);
        });
    }
    // Returns the live layer, or null when the game did not end up in the gallery state. A refused
    // opening is thus an ordinary result that a test can check for.
    GalleryLayer* open(const CDText& tables, int kind, int gate = 0, int subGate = 0) {
        enter(Game::kStateGallery, tables, kind, gate, subGate);
        return game.getCurrentState() == Game::kStateGallery ? GalleryLayer::getLive() : nullptr;
    }
    // Sends an event to the named receiver and returns whether it was handled. An event can be
    // handled and still change nothing, such as a page turn at the last page.
    static bool raise(const char* receiver, int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = receiver;
        return GK::dispatchEvent(-1, event);
    }
    // The side of the picture in holder i; 0 when it holds none.
    static float pictureSide(GalleryLayer* layer, int i) {
        // The picture is found by its tag, whether it is an entry's picture or the small lock. An
        // empty holder gives 0, which equals neither of the two sides.
        ge::GENode* picture = layer->getHolder(i)->getChildByTag(GalleryLayer::kPictureTag);
        return picture != nullptr ? picture->getContentSize().width : 0.0f;
    }
    // Counts the holders with a child of whatever kind, so a locked entry counts as filled too.
    static int filledHolders(GalleryLayer* layer) {
        int filled = 0;
        for (int i = 0; i < GalleryLayer::kEntriesPerPage; ++i) {
            filled += layer->getHolder(i)->getChildrenCount() > 0 ? 1 : 0;
        }
        return filled;
    }
    static int filledAttributes(GalleryLayer* layer) {
        int filled = 0;
        for (int i = 0; i < GalleryLayer::kAttributeHolders; ++i) {
            filled += layer->getAttributeHolder(i)->getChildrenCount() > 0 ? 1 : 0;
        }
        return filled;
    }
};

TEST_F(GallerySceneTest, AnEntryOpensOnceTheFrontierReachesItsGateAndSubGate) {
    // Frontier gate 2, sub gate 1: every lock gate 0..4 with every sub gate 0..2.
    std::vector<CDText> entries;
    struct Case {
        int gate;
        int subGate;
        bool open;
    };
    std::vector<Case> cases;
    // Five gates with three sub gates give 15 entries, listed in the same order as the cases, so
    // case i describes item i.
    for (int gate = 0; gate <= 4; ++gate) {
        for (int sub = 0; sub <= 2; ++sub) {
            // The lock gate counts one ahead of the frontier gate. At frontier (2, 1) lock gate 3
            // opens with sub gates 0 and 1 but not 2, gates up to 2 open with any sub gate, and
            // gate 4 stays closed even with sub gate 0.
            cases.push_back({gate, sub, gate <= 2 || (gate == 3 && sub <= 1)});
            entries.push_back(galleryEntry(static_cast<int>(entries.size()) + 1, 1, gate, sub));
        }
    }
    GalleryLayer* layer = open(galleryTables(entries), 1, 2, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getItemCount(), 15);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "lock gate " << c.gate << ", sub gate " << c.subGate);
        const GalleryInfo* entry = layer->getItem(static_cast<int>(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(GalleryLayer::isUnlocked(*entry, 2, 1), c.open);
        // The holders show one page at a time. Item 9 is the first of the second page and stands
        // in holder 9 % 9 = 0, so the page turns before it is read. Items 9 to 14 fit on that
        // page, and one turn is enough.
        if (i == GalleryLayer::kEntriesPerPage) {
            EXPECT_TRUE(raise(GalleryEvent::kReceiverName, GalleryEvent::kEventNextPage));
        }
        EXPECT_EQ(pictureSide(layer, static_cast<int>(i) % 9), c.open ? kIconSide : kLockSmallSide)
            << "the holder shows the entry or the small lock";
    }
}

TEST_F(GallerySceneTest, TwentyEntriesFillPagesOfNineNineAndTwoAndTheEndsDoNotTurn) {
    std::vector<CDText> entries;
    for (int id = 1; id <= 20; ++id) {
        entries.push_back(galleryEntry(id, 2, 0, 0));
    }
    entries.push_back(galleryEntry(21, 1, 0, 0)); // the other book's entry is not listed
    GalleryLayer* layer = open(galleryTables(entries), 2);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getItemCount(), 20);
    // The cases run as one sequence, each starting on the page the one before left. Twenty entries
    // fill pages 0 and 1 with nine each and leave 20 - 18 = 2 for page 2.
    struct Case {
        int event;
        int page;
        int filled;
        bool more; // entries follow the page (its next-page button shows)
    } const cases[] = {
        {0, 0, 9, true},
        {GalleryEvent::kEventPreviousPage, 0, 9, true},
        {GalleryEvent::kEventNextPage, 1, 9, true},
        {GalleryEvent::kEventNextPage, 2, 2, false},
        {GalleryEvent::kEventNextPage, 2, 2, false},
        {GalleryEvent::kEventPreviousPage, 1, 9, true},
        {GalleryEvent::kEventPreviousPage, 0, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " to page " << c.page);
        // Event 0 stands for no event: the first case checks the gallery as it opened.
        if (c.event != 0) {
            // The receiver takes the event at either end as well, though the page does not turn
            // there.
            EXPECT_TRUE(raise(GalleryEvent::kReceiverName, c.event));
        }
        EXPECT_EQ(layer->getPage(), c.page);
        EXPECT_EQ(filledHolders(layer), c.filled);
        EXPECT_EQ(layer->hasNextPage(), c.more);
        EXPECT_EQ(layer->getSelectEffect()->isVisible(), c.page == 0) << "the selected entry 0 is on page 0";
    }
    // An id other than the two page events is refused, so the dispatch reports it as not handled.
    EXPECT_FALSE(raise(GalleryEvent::kReceiverName, 3));
}

TEST_F(GallerySceneTest, ABookThatDoesNotExistShowsNothing) {
    GalleryLayer* layer = open(galleryTables({galleryEntry(1, 1, 0, 0), galleryEntry(2, 2, 0, 0)}), 3);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getItemCount(), 0);
    EXPECT_EQ(layer->getItem(0), nullptr);
    EXPECT_EQ(filledHolders(layer), 0);
    EXPECT_EQ(layer->getHead()->getChildrenCount(), 0u);
    // With no entries the event is still taken, but there is no page to turn to.
    EXPECT_TRUE(raise(GalleryEvent::kReceiverName, GalleryEvent::kEventNextPage));
    EXPECT_EQ(layer->getPage(), 0);
    tap(holderCentre(0));
    // The index is 0 even without entries, so it does not prove that an entry exists; getItem(0)
    // is null here.
    EXPECT_EQ(layer->getSelectedIndex(), 0);
}

TEST_F(GallerySceneTest, ALockedEntryShowsTheBigLockAloneAndAnOpenOneItsPictureTextAndFirstFourAttributes) {
    // Entry 0 is open, entry 1 locked at frontier gate 0.
    GalleryLayer* layer = open(galleryTables({galleryEntry(1, 1, 0, 0), galleryEntry(2, 1, 2, 0)}), 1);
    ASSERT_NE(layer, nullptr);
    struct Case {
        int holder;
        const char* description;
        int attributes;
        testsupport::RGBA headColour;
    } const cases[] = {
        {1, "", 0, {250, 220, 0, 255}},
        {0, "entry 1", 4, {0, 200, 0, 255}},
    };
    // The order matters. The locked entry comes first, so the tap must clear what entry 0 showed
    // on opening; the open entry comes last, so its attributes are still on the holders for the
    // loop below.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "holder " << c.holder);
        tap(holderCentre(c.holder));
        EXPECT_EQ(layer->getSelectedIndex(), c.holder);
        // Holders 0 and 1 share a row, so x alone tells them apart: 60 against 140.
        EXPECT_EQ(layer->getSelectEffect()->getPosition().x, holderCentre(c.holder).x);
        EXPECT_EQ(galleryLabelText(layer->getContent()->findObjectByName("desc", 1)), c.description);
        EXPECT_EQ(filledAttributes(layer), c.attributes);
        // The flash is gone after a second; the big picture is drawn alone at the head.
        settle();
        // The frame is cleared and drawn anew, so the pixel read below comes from the settled
        // picture and not from an earlier frame.
        clear(0, 0, 0);
        frameAt(now + 0.125);
        EXPECT_TRUE(testsupport::pixelNear(readPixel(static_cast<int>(kHeadAt.x), static_cast<int>(kHeadAt.y)),
                                           c.headColour, 3));
    }
    // The four shown are life, defense, attack and attack range: values "1".."4".
    for (int i = 0; i < GalleryLayer::kAttributeHolders; ++i) {
        auto* control = dynamic_cast<AttrGroupControl*>(
            static_cast<ge::GENode*>(layer->getAttributeHolder(i)->getChildren()->objectAtIndex(0)));
        ASSERT_NE(control, nullptr);
        bool found = false;
        const ge::GEArray* parts = control->getChildren();
        // The value's label is searched for by type, so the check does not depend on the order of
        // the control's children.
        for (unsigned k = 0; parts != nullptr && k < parts->count(); ++k) {
            if (auto* text = dynamic_cast<ge::GELabelTTF*>(static_cast<ge::GENode*>(parts->objectAtIndex(k)))) {
                EXPECT_EQ(text->getString(), std::to_string(i + 1));
                found = true;
            }
        }
        EXPECT_TRUE(found) << "attribute holder " << i;
    }
}

TEST_F(GallerySceneTest, AMissingOrWronglyTypedPartKeepsTheGalleryFromOpening) {
    const CDText tables = galleryTables({galleryEntry(1, 1, 0, 0)});
    struct Case {
        const char* missing;
        bool descIsGroup;
    } const cases[] = {{"pic_8", false}, {"head", false}, {"attr_3", false}, {"desc", false}, {"", true}};
    // Four cases leave out one part each, and the last keeps every part but gives "desc" the wrong
    // type.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "without " << c.missing << (c.descIsGroup ? ", desc a group" : ""));
        writeScreens(galleryDescription(c.missing, c.descIsGroup));
        EXPECT_EQ(open(tables, 1), nullptr);
        EXPECT_NE(game.getCurrentState(), Game::kStateGallery);
    }
    // The same tables with the whole description do open, which shows that the refusals above came
    // from the description and not from the data.
    writeScreens(galleryDescription());
    EXPECT_NE(open(tables, 1), nullptr);
}

TEST_F(GallerySceneTest, TheBookChoiceOpensTheChosenBookAndClearsOnlyTheGalleryBadge) {
    // Book 1 has one entry and book 2 has two, so the item count alone tells which book was
    // opened.
    const CDText tables = galleryTables({galleryEntry(1, 1, 0, 0), galleryEntry(2, 2, 0, 0), galleryEntry(3, 2, 0, 0)});
    struct Case {
        int event;
        bool handled;
        int state;
        // A count of -1 means that no gallery is expected, and the checks on the live layer are
        // skipped.
        int count;
    } const cases[] = {
        {2, true, Game::kStateGallery, 2},
        {1, true, Game::kStateGallery, 1},
        {3, false, Game::kStateSelectGallery, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        enter(Game::kStateSelectGallery, tables, 0, 0, 0, [](PlayerRecord& record) { record.newsFlags = 0xFF; });
        ASSERT_EQ(game.getCurrentState(), Game::kStateSelectGallery);
        // With all eight flags set, clearing the gallery's leaves 0xFF & ~8 = 0xF7. The other
        // seven must survive the visit.
        EXPECT_EQ(player->record().newsFlags, 0xFFu & ~8u);
        const std::string saved = testsupport::readFile(home.path() + "KTB_PlayerInfo_1");
        // The decoding below reads sizeof(PlayerRecord) bytes from this string, so a shorter file
        // must stop the test first.
        ASSERT_EQ(saved.size(), sizeof(PlayerRecord));
        PlayerRecord record{};
        // The record is decoded from the save file of slot 1 to show that the cleared badge was
        // written out and not just changed in memory.
        GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(saved.data()),
                             reinterpret_cast<unsigned char*>(&record), sizeof(record));
        EXPECT_EQ(record.newsFlags, 0xFFu & ~8u) << "saved";

        // The event id is also the number of the book, so 1 and 2 open a book and 3 is refused.
        EXPECT_EQ(raise(SelectGalleryEvent::kReceiverName, c.event), c.handled);
        settle();
        EXPECT_EQ(game.getCurrentState(), c.state);
        if (c.count >= 0) {
            ASSERT_NE(GalleryLayer::getLive(), nullptr);
            EXPECT_EQ(GalleryLayer::getChosenKind(), c.event);
            EXPECT_EQ(GalleryLayer::getLive()->getItemCount(), c.count);
        }
    }
    // A book choice without its description does not open.
    data.writeEncoded(SelectGalleryLayer::kContentPath, "broken");
    // The valid description was read in the loop above, so it has to be forgotten before the
    // broken file can take effect.
    forgetDescriptions();
    enter(Game::kStateSelectGallery, tables, 0);
    EXPECT_NE(game.getCurrentState(), Game::kStateSelectGallery);
}

} // namespace
