// Plot dialogs: the typewriter's pace, line breaks and whole characters, its idle states and a label
// whose dialog went away; the dialog shown on the dialogs layer, closed by taps through the view's
// touch path and the "ui" receiver, the battle paused or left running, and the text's colour on screen.
#include "script/PlotDialog.h"

#include "../../../engine/platform/TestView.h"
#include "BattleHarness.h"
#include "BattlefieldTestSupport.h"
#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "UILabel.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "battle/UIEventSystem.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GETouchDispatcher.h"
#include "script/Gate.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The same string is the path SetUp writes under the resource root, the default background in
// `dialog()` and the background in the gate script's plot, so those places must keep sharing it.
constexpr const char* kDialogFile = "ui/plot/dialog.gk";

// A dialog as the game's are made: a root "plot_dialog" whose "close_dialog" trigger removes it, the
// text's place "dialog_txt" near the top-left corner, and a full-screen transparent button raising
// "ui" event UIEVENT_CLOSE_PLOT_DIALOG (6).
const char* const kDialogText = "<begin=Root>\nname=plot_dialog\n"
                                "<begin=Trigger>\ntrigger_name=close_dialog\n<begin=ActionGroup>\n"
                                "<begin=Action>\naction_type=remove\n<end>\n<end>\n<end>\n"
                                "<begin=Group>\nname=dialog_txt\nsrc_x=40\nsrc_y=440\n<end>\n"
                                "<begin=UIWindow>\n<begin=UIButton>\nname=tap\nsrc_x=400\nsrc_y=240\n"
                                "button_normal=./tap.png\nbutton_selected=./tap.png\nbutton_disable=./tap.png\n"
                                "<begin=UIEvent>\nui_event=click\nevent_id=6\nevent_target=ui\n<end>\n"
                                "<end>\n<end>\n<end>\n";

// The tests reach the typewriter, PlotDialogText, through static calls, so its state does not
// belong to a dialog node or to this fixture. Tests with several dialogs must therefore bring it
// back to idle with `finish`, `reset` or enough frames before they start the next text.
class PlotDialogTest : public testsupport::GLTestFixture {
protected:
    // The order matters: the director needs the view before a scene can run, the first frame
    // brings the scene up before the battlefield is added to it, and the event systems are
    // registered last so that a click finds its "ui" receiver.
    void SetUp() override {
        GLTestFixture::SetUp();
        root.write(kDialogFile, kDialogText);
        // The 800 * 480 * 4 zero bytes make each pixel's alpha 0. The button can then take a tap
        // in the middle of the screen without adding red or white pixels to the colour test's
        // count.
        root.write("ui/plot/tap.png", imagefixtures::encodeRgbaPng(800, 480, std::vector<uint8_t>(800 * 480 * 4, 0)));
        director = ge::GEDirector::sharedDirector();
        view = std::make_unique<testsupport::TestView>(kWidth, kHeight);
        director->setOpenGLView(view.get());
        view->setDesignResolutionSize(kWidth, kHeight, ge::kResolutionExactFit);
        // As with the host's view: its touches go to the director's dispatcher, which passes them on.
        ASSERT_EQ(view->getTouchDelegate(), director->getTouchDispatcher());
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        frame();
        field = harness::addBattlefield(scene, harness::BattleStage::kLaidOut);
        registerGameEventSystems();
    }
    // The director was given a plain pointer to the view, so it is purged while the view still
    // exists. The touch state is static and outlives the view, hence its own reset. The caches are
    // emptied so that descriptions read here do not reach the next test.
    void TearDown() override {
        director->purgeDirector();
        ge::GEEGLViewProtocol::resetTouches();
        view.reset();
        GK::clearCDCache();
        GK::TMD::clearCache(1);
        ge::GEPoolManager::sharedPoolManager()->pop();
    }

    void frame() { static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop(); }

    // A finger down and up in the middle of the screen, through the view as the host delivers it.
    void tap() {
        // Both calls carry the same id, which is what ties the release to the press. The point is
        // the button's own centre, src_x=400 and src_y=240.
        const intptr_t id = 1;
        const float x = 400.0f;
        const float y = 240.0f;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }

    // A dialog node read from a plot entry with `keys` and the description `background`.
    std::unique_ptr<PlotDialog> dialog(const std::string& keys, const std::string& background = kDialogFile) {
        // The counter gives each dialog a file of its own, so a test that makes three reads
        // plot1.gk, plot2.gk and plot3.gk. `keys` goes in directly before the closing tag, so each
        // key in it, the last included, must end with a line break.
        const std::string path =
            root.write("plot" + std::to_string(++m_plots) + ".gk",
                       "<begin=Root>\n<begin=Dialog>\nbackground=" + background + "\n" + keys + "<end>\n<end>\n");
        GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
        GK::TMD::Describe plot;
        plot.loadFromCD(tree.get());
        auto node = std::make_unique<PlotDialog>();
        // The Dialog block is the root's one child, so `front()` is the entry to read. This is
        // EXPECT and not ASSERT because a fatal assertion needs a function returning void. `plot`
        // ends with this function while the node lives on, so the node must not lean on it after
        // loading.
        EXPECT_TRUE(node->loadTMD(*plot.getRoot()->getChildren().front()));
        return node;
    }

    ge::GENode* dialogs() const { return field->getLayer(Battlefield::kLayerDialogs); }

    static std::string shownText() {
        GK::UILabelTTF* label = PlotDialogText::getLabel();
        return label != nullptr ? label->getCoreLabel()->getString() : "(no label)";
    }

    battletest::ResourceRoot root;
    ge::GEDirector* director = nullptr;
    std::unique_ptr<testsupport::TestView> view;
    ge::GEScene* scene = nullptr;
    Battlefield* field = nullptr;

private:
    int m_plots = 0;
};

TEST_F(PlotDialogTest, TheTypewriterTypesAByteAnIntervalAtMostOnePerFrameWithWholeLinesAndCharacters) {
    ge::GENode* parent = ge::GENode::create();
    scene->addChild(parent);

    // Ten bytes over two seconds: a byte each time 0.2 s have gathered, one per frame, the rest of a
    // long frame dropped.
    PlotDialogText::start(parent, "0123456789", 2.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    ASSERT_NE(PlotDialogText::getLabel(), nullptr);
    EXPECT_EQ(PlotDialogText::getLabel()->getParent(), parent);
    EXPECT_EQ(PlotDialogText::getLabel()->getZOrder(), 100);
    // The gathered time starts again from zero after a byte. The 0.5 s frame types "4" and drops
    // its other 0.3 s: were they kept, the 0.18 s frame would reach 0.48 s and type "5" at once.
    // As it is, "5" waits for 0.18 + 0.03 = 0.21 s.
    struct Step {
        float dt;
        const char* shown;
    } steps[] = {{0.1f, ""},    {0.1f, "0"},    {0.15f, "0"},    {0.06f, "01"},    {1.0f, "012"},
                 {0.0f, "012"}, {0.2f, "0123"}, {0.5f, "01234"}, {0.18f, "01234"}, {0.03f, "012345"}};
    for (const Step& s : steps) {
        PlotDialogText::update(s.dt);
        EXPECT_EQ(shownText(), s.shown) << "after a frame of " << s.dt;
    }
    // Six of the ten bytes are out, so four frames above the 0.2 s interval type the last four.
    for (int i = 0; i < 4; ++i) {
        PlotDialogText::update(0.25f);
    }
    EXPECT_EQ(shownText(), "0123456789");
    EXPECT_FALSE(PlotDialogText::isIdle()) << "typing ends one interval after the last byte";
    // The pointer is taken before the update that ends typing, as `getLabel()` gives null
    // afterwards. The label can still be read through it because the parent holds it until its
    // children are removed.
    GK::UILabelTTF* label = PlotDialogText::getLabel();
    PlotDialogText::update(0.25f);
    EXPECT_TRUE(PlotDialogText::isIdle());
    EXPECT_EQ(PlotDialogText::getLabel(), nullptr);
    EXPECT_STREQ(label->getCoreLabel()->getString(), "0123456789") << "the label keeps its text";
    parent->removeAllChildrenWithCleanup(true);

    // A backslash-"n" pair counts two bytes in the pace but types as one line break; a character of
    // several bytes shows once it is whole.
    struct Case {
        // One entry per frame. "ab\\ncd" has 6 bytes but 5 entries, since the pair goes out in one
        // step. The second text has 1 + 2 + 3 + 1 = 7 bytes and 7 entries: the two-byte character
        // appears on the third frame and the three-byte one on the sixth, and the frames between
        // repeat the last whole text.
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {"ab\\ncd", {"a", "ab", "ab\n", "ab\nc", "ab\ncd"}},
        {"a\xC3\xA9\xE2\x82\xAC!",
         {"a", "a", "a\xC3\xA9", "a\xC3\xA9", "a\xC3\xA9", "a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9\xE2\x82\xAC!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A duration of 0.1 s per byte makes the interval 0.1 s whatever the text's length, and
        // the 0.15 s frames stay clear of it, so float rounding cannot shift a step.
        PlotDialogText::start(parent, c.text, 0.1f * static_cast<float>(std::string(c.text).size()), "", 0, 0,
                              ge::geColor3B{255, 255, 255});
        for (const std::string& expected : c.shown) {
            PlotDialogText::update(0.15f);
            EXPECT_EQ(shownText(), expected);
        }
        // The last byte is out but its closing interval has not passed, so the typewriter still
        // holds the label. Without this call the next case would start while it is busy and get no
        // label.
        PlotDialogText::finish();
        EXPECT_TRUE(PlotDialogText::isIdle());
        parent->removeAllChildrenWithCleanup(true);
    }

    // Shown whole at once, the pairs become line breaks too.
    PlotDialogText::start(parent, "one\\ntwo\\nthree", 5.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    label = PlotDialogText::getLabel();
    // The text has 15 bytes, so the interval is a third of a second, and this long frame still
    // types a single byte. `finish` therefore has to fill in the rest from the middle of the
    // typing.
    PlotDialogText::update(1.0f);
    PlotDialogText::finish();
    EXPECT_STREQ(label->getCoreLabel()->getString(), "one\ntwo\nthree");
    EXPECT_EQ(PlotDialogText::getLabel(), nullptr);
}

TEST_F(PlotDialogTest, EmptyTextsAndZeroDurationsLeaveTheTypewriterIdleAndAGoneDialogTakesItsLabelAlong) {
    ge::GENode* parent = ge::GENode::create();
    scene->addChild(parent);

    // An empty text: the box is there, nothing types, the typewriter holds nothing.
    PlotDialogText::start(parent, "", 2.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    EXPECT_TRUE(PlotDialogText::isIdle());
    EXPECT_FALSE(PlotDialogText::hasLabel());
    // The one child shows that the box was added to the dialog even though the typewriter kept no
    // hold on it.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    PlotDialogText::update(5.0f);
    parent->removeAllChildrenWithCleanup(true);

    // No duration: an empty box that a first tap closes; the label is held while its dialog is up.
    PlotDialogText::start(parent, "text", 0.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    // Idle and holding a label are separate states: here the typewriter is idle with a label,
    // while the empty text above left it idle without one.
    EXPECT_TRUE(PlotDialogText::isIdle());
    EXPECT_TRUE(PlotDialogText::hasLabel());
    PlotDialogText::update(1.0f);
    EXPECT_EQ(shownText(), "");
    parent->removeAllChildrenWithCleanup(true);
    // No typewriter call comes between the removal and this check, so the answer must already be
    // right without an update or a reset.
    EXPECT_FALSE(PlotDialogText::hasLabel()) << "the dialog went: its label is let go";

    // A dialog removed while its text types: the typewriter stops touching the label, and the next
    // dialog gets a label of its own.
    ge::GENode* dialog = ge::GENode::create();
    parent->addChild(dialog);
    PlotDialogText::start(dialog, "first", 1.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    PlotDialogText::update(0.2f);
    EXPECT_EQ(shownText(), "f");
    parent->removeChild(dialog, true);
    // A frame passes before the typewriter is updated again, so the removed dialog has had its
    // chance to be freed by then.
    frame();
    PlotDialogText::update(0.2f);
    EXPECT_TRUE(PlotDialogText::isIdle());
    PlotDialogText::finish();
    PlotDialogText::start(parent, "second", 1.2f, "", 0, 0, ge::geColor3B{255, 255, 255});
    ASSERT_NE(PlotDialogText::getLabel(), nullptr);
    EXPECT_EQ(PlotDialogText::getLabel()->getParent(), parent);

    // While a label types, a further dialog gets none; a reset forgets the typing.
    PlotDialogText::start(dialog, "third", 1.0f, "", 0, 0, ge::geColor3B{255, 255, 255});
    EXPECT_EQ(PlotDialogText::getLabel()->getParent(), parent);
    // The parent and its label are still up here, so it is the reset alone that makes the
    // typewriter let go.
    PlotDialogText::reset();
    EXPECT_TRUE(PlotDialogText::isIdle());
    EXPECT_FALSE(PlotDialogText::hasLabel());

    // The typing sound is kept from dialog to dialog and replaced only by another file.
    PlotDialogText::start(parent, "x", 1.0f, "sound/typing.wav", 0, 0, ge::geColor3B{255, 255, 255});
    // The reset frees the typewriter for the second start, as a start during typing gets no label.
    PlotDialogText::reset();
    PlotDialogText::start(parent, "y", 1.0f, "sound/other.wav", 0, 0, ge::geColor3B{255, 255, 255});
    EXPECT_EQ(PlotDialogText::getSoundFile(), "sound/other.wav");
}

TEST_F(PlotDialogTest, ATapWhileTypingShowsTheWholeTextAndASecondTapClosesTheDialogAndResumes) {
    // Eleven bytes over 2.2 s give an interval of 0.2 s. There is no game_pause key, so the
    // default applies and the battle pauses.
    std::unique_ptr<PlotDialog> node = dialog("text=Hello there\ntext_duration=2.2\n");
    ASSERT_TRUE(node->isGamePause());
    ASSERT_EQ(node->getText(), "Hello there");
    ASSERT_FLOAT_EQ(node->getTextDuration(), 2.2f);
    EXPECT_FALSE(node->update(0.02f));
    EXPECT_TRUE(node->isShown());
    EXPECT_TRUE(field->getMissionEnd().isPaused());
    ASSERT_EQ(dialogs()->getChildrenCount(), 1u);
    EXPECT_NE(node->getDialogObjectId(), -1);
    GK::UILabelTTF* label = PlotDialogText::getLabel();
    ASSERT_NE(label, nullptr);
    // The cast is unchecked: it relies on the label being placed in the description's "dialog_txt"
    // group, which is a GK::Object.
    EXPECT_EQ(static_cast<GK::Object*>(label->getParent())->getName(), "dialog_txt");

    // The paused battle still types.
    field->update(0.25f);
    EXPECT_EQ(shownText(), "H");
    EXPECT_FALSE(PlotDialogText::isIdle());

    tap();
    EXPECT_STREQ(label->getCoreLabel()->getString(), "Hello there");
    EXPECT_TRUE(PlotDialogText::isIdle());
    // A removal begun by the tap would take effect in this frame, so the checks below would catch
    // a dialog that closed too early.
    frame();
    EXPECT_TRUE(field->getMissionEnd().isPaused()) << "the first tap only finishes the text";
    EXPECT_EQ(dialogs()->getChildrenCount(), 1u);
    EXPECT_FALSE(node->update(0.02f));

    // With the typewriter idle, the same click now closes the dialog. The battle is checked before
    // the node's next update, so resuming must not depend on that update.
    tap();
    frame();
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_EQ(dialogs()->getChildrenCount(), 0u);
    EXPECT_TRUE(node->update(0.02f));
    EXPECT_TRUE(node->isFinished());

    GK::EventData other;
    other.eventId = 9;
    other.eventTarget = "ui";
    EXPECT_FALSE(GK::dispatchEvent(-1, other)) << "the receiver handles only its own ids";
}

TEST_F(PlotDialogTest, ADialogWaitsForARunningBattleAndMayLeaveItRunning) {
    // Shown only once the battle runs.
    field->setPaused(true, false, false);
    // This node is not updated again after the battle resumes, so it stays unshown and leaves the
    // layer to the next dialog.
    std::unique_ptr<PlotDialog> held = dialog("text=wait\ntext_duration=1\n");
    EXPECT_FALSE(held->update(0.1f));
    EXPECT_FALSE(held->isShown());
    EXPECT_EQ(dialogs()->getChildrenCount(), 0u);
    field->setPaused(false, false, false);

    // game_pause false: the battle time runs on while the script waits for the dialog.
    std::unique_ptr<PlotDialog> running = dialog("text=run\ntext_duration=0.3\ngame_pause=false\n");
    EXPECT_FALSE(running->update(0.1f));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    GK::UILabelTTF* label = PlotDialogText::getLabel();
    ASSERT_NE(label, nullptr);
    const float before = field->getBattleTime();
    // Three bytes over 0.3 s give an interval of 0.1 s: three frames type "run", the fourth ends
    // the typing and the fifth is spare. The node still reports false, because a typed-out text
    // does not close its dialog by itself.
    for (int i = 0; i < 5; ++i) {
        field->update(0.11f);
        EXPECT_FALSE(running->update(0.11f));
    }
    EXPECT_FLOAT_EQ(field->getBattleTime(), before + 0.55f);
    EXPECT_STREQ(label->getCoreLabel()->getString(), "run");
    EXPECT_TRUE(PlotDialogText::isIdle());
    tap();
    frame();
    EXPECT_TRUE(running->update(0.1f)) << "typed out, the first tap closes it";

    // A description that is not made counts as closed on the next frame, and pauses nothing.
    std::unique_ptr<PlotDialog> lost = dialog("text=lost\n", "ui/none.gk");
    EXPECT_FALSE(lost->update(0.1f));
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(lost->update(0.1f));
}

TEST_F(PlotDialogTest, AScriptWaitsForItsDialogWhileTheBattleRunsAndGoesOnInTheFrameItCloses) {
    struct Counter : GK::IEventReceiver {
        // Counting and reporting the event as handled are one expression: the count is above zero
        // after the increment, so the result is true.
        bool onEvent(int, const GK::EventData&) override { return ++count > 0; }
        int count = 0;
    } counter;
    counter.registerReceiver("counter");
    const std::string plot =
        root.write("gate/dialog.plot",
                   leveltest::compileTMD(
                       std::string("<begin=Root>\nname=dialog\n<begin=Dialog>\nname=talk\nbackground=") + kDialogFile +
                       "\ntext=go\ntext_duration=0.2\ngame_pause=false\n<end>\n"
                       "<begin=Event>\nname=after\ntarget_name=counter\nevent_id=4\n<end>\n<end>\n"));
    Gate gate;
    ASSERT_TRUE(gate.load(plot));
    const float before = field->getBattleTime();
    // The gate goes first so that the dialog is up before the battlefield's update types into it.
    // "go" has an interval of 0.1 s, so two frames type it, the third ends the typing and the
    // fourth is spare. That is why a single tap closes it.
    for (int i = 0; i < 4; ++i) {
        gate.update(0.1f);
        field->update(0.1f);
    }
    EXPECT_EQ(dialogs()->getChildrenCount(), 1u);
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_FLOAT_EQ(field->getBattleTime(), before + 0.4f);
    EXPECT_EQ(counter.count, 0) << "the script waits for the dialog";
    ASSERT_EQ(gate.currentNode()->getKind(), PlotNode::kDialog);

    tap();
    frame();
    gate.update(0.1f);
    EXPECT_EQ(counter.count, 1) << "the event behind the dialog runs in the frame the dialog is done";
    counter.unregisterReceiver();
}

TEST_F(PlotDialogTest, TheColourKeyGivesRedTextAndNoColourWhiteText) {
    struct Case {
        const char* keys;
        bool red;
    } cases[] = {{"color=255\n", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<PlotDialog> node = dialog(std::string("text=MMMMMMMM\ntext_duration=1\n") + c.keys);
        // The update puts the dialog up, `finish` shows the text whole and the frame draws it.
        // Reading pixels before that frame would miss the text.
        node->update(0.02f);
        PlotDialogText::finish();
        frame();
        int red = 0;
        int white = 0;
        for (const testsupport::RGBA& p : readRect(0, 0, kWidth, kHeight)) {
            // The two tests cannot both hold for a pixel, since red needs green and blue below 60
            // and white needs them above 180. Blended edge pixels may count as neither, so the
            // check asks for more than 20 matches and not an exact number.
            red += p.r > 180 && p.g < 60 && p.b < 60 ? 1 : 0;
            white += p.r > 180 && p.g > 180 && p.b > 180 ? 1 : 0;
        }
        EXPECT_GT(c.red ? red : white, 20);
        EXPECT_EQ(c.red ? white : red, 0);
        // The dialog is taken away directly and not by a tap, so nothing has resumed the battle.
        // Without the next line the second case's dialog would wait for a running battle and never
        // show.
        dialogs()->removeAllChildrenWithCleanup(true);
        field->setPaused(false, false, true);
    }
}

TEST(PlotDialogKeys, TheTextFormRequiresItsFiveKeysAndTheColourIsReadRedInTheLowByte) {
    battletest::ResourceRoot root;
    // Each of the first five rows leaves out one key and expects the error to name it. The last
    // row has the five and must load.
    struct Case {
        const char* keys;
        const char* missing;
    } cases[] = {
        {"text=a\ntext_duration=1\ntext_sound=s.wav\ngame_pause=0\n", "[background]"},
        {"background=d.gk\ntext_duration=1\ntext_sound=s.wav\ngame_pause=0\n", "[text]"},
        {"background=d.gk\ntext=a\ntext_sound=s.wav\ngame_pause=0\n", "[text_duration]"},
        {"background=d.gk\ntext=a\ntext_duration=1\ngame_pause=0\n", "[text_sound]"},
        {"background=d.gk\ntext=a\ntext_duration=1\ntext_sound=s.wav\n", "[game_pause]"},
        {"background=d.gk\ntext=a\ntext_duration=1\ntext_sound=s.wav\ngame_pause=false\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string path = root.write("dialog.gk", std::string("<begin=Dialog>\n") + c.keys + "<end>\n");
        GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
        // The capture starts after the file is read, so it counts what `load` itself logs.
        gktest::LogCapture log;
        PlotDialog node;
        EXPECT_EQ(node.load(*tree), c.missing == nullptr);
        if (c.missing != nullptr) {
            EXPECT_EQ(log.countContaining("ERR", std::string("Cannot Find The Value:") + c.missing), 1u) << log.all();
        } else {
            EXPECT_FALSE(node.isGamePause());
            EXPECT_FLOAT_EQ(node.getTextDuration(), 1.0f);
        }
    }

    // The numbers are decimal. 1193046 is 0x123456, whose low byte 0x56 is red, middle byte 0x34
    // green and high byte 0x12 blue; three different bytes would expose a swapped order. With no
    // key the colour is white.
    struct Colour {
        const char* key;
        ge::geColor3B color;
    } colours[] = {{"color=255\n", {255, 0, 0}},
                   {"color=65280\n", {0, 255, 0}},
                   {"color=16711680\n", {0, 0, 255}},
                   {"color=1193046\n", {0x56, 0x34, 0x12}},
                   {"", {255, 255, 255}}};
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.key);
        GK::TMD::Node entry;
        entry.setType("Dialog");
        if (*c.key != '\0') {
            std::string key(c.key);
            // "color=" is 6 characters and the line break one more, so "color=255\n" with its 10
            // characters gives substr(6, 3), "255". The guard matters: on the empty key this
            // substr would throw.
            entry.setValue("color", key.substr(6, key.size() - 7));
        }
        entry.setValue("dim_width", "300");
        PlotDialog node;
        // Unlike `load` above, this path accepts an entry without the five keys, so what is left
        // out shows its default: height 0 beside the given width of 300, and pausing on.
        ASSERT_TRUE(node.loadTMD(entry));
        EXPECT_EQ(node.getColor(), c.color);
        EXPECT_EQ(node.getDimWidth(), 300);
        EXPECT_EQ(node.getDimHeight(), 0);
        EXPECT_TRUE(node.isGamePause()) << "pausing is the default";
    }
}

} // namespace
