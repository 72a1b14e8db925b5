// The menus' looks as a player sees them, read back from the frames the game presents (the window is
// 800 x 480 pixels, one per design point): the credits' lines and every loading tip stay on their
// boards in both languages, the language chooser hides the menu under it, and the Sound button shows
// whether sound is on.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"

#include "Sprite.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/SystemEvent.h"
#include "app/Sound.h"
#include "platform/GEViewShell.h"
#include "scene/LoadingScene.h"
#include "scene/MainScene.h"
#include "text/GELabelTTF.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gamerun;

// A rectangle of the frame in pixels, rows counted from the top as the picture stores them.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool contains(const Box& o) const {
        return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom << ")";
}

// The box a node's content covers on the screen.
Box screenBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    Box box;
    box.left = static_cast<int>(std::floor(std::min(a.x, b.x)));
    box.right = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    box.top = static_cast<int>(std::floor(kDesignHeight - std::max(a.y, b.y)));
    box.bottom = static_cast<int>(std::ceil(kDesignHeight - std::min(a.y, b.y)));
    return box;
}

// The box a description's sprite draws its picture in.
Box pictureBox(GK::Object* object) {
    auto* sprite = dynamic_cast<GK::Sprite*>(object);
    EXPECT_TRUE(sprite != nullptr && sprite->getCoreSprite() != nullptr);
    return sprite != nullptr && sprite->getCoreSprite() != nullptr ? screenBox(sprite->getCoreSprite()) : Box{};
}

bool near(const std::vector<int>& pixel, const int (&colour)[3], int tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[static_cast<size_t>(i)] - colour[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

class ScreenLooksContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        Sound::setEffectsMuted(false);
        Sound::setMusicMuted(false);
        GameRunFixture::TearDown();
    }

    // The pixels a text changed (against the same frame without it) outside every allowed box,
    // described for the failure message (at most a few), and the count of those inside.
    struct Stray {
        int outside = 0;
        int inside = 0;
        std::string where;
    };
    static Stray strayText(const contenttest::Picture& without, const contenttest::Picture& with,
                           const std::vector<Box>& allowed) {
        Stray stray;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const unsigned char* a = without.pixel(x, y);
                const unsigned char* b = with.pixel(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 30) {
                    continue;
                }
                bool inside = false;
                for (const Box& box : allowed) {
                    inside = inside || box.contains(x, y);
                }
                if (inside) {
                    ++stray.inside;
                } else if (stray.outside++ < 4) {
                    stray.where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return stray;
    }

    void switchLanguage(const std::string& language) {
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
};

// Each case runs once in each language, in a process of its own.
class ScreenLooksLanguageContentTest : public ScreenLooksContentTest,
                                       public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ScreenLooksContentTest::SetUp();
        switchLanguage(GetParam());
    }
};

TEST_P(ScreenLooksLanguageContentTest, TheCreditsStayOnTheirBoard) {
    GK::Object* credits = findNamed(runningScene(), "btn_credits");
    ASSERT_NE(credits, nullptr);
    tap(worldCentre(credits));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateCredits); }, 4 * kFramesPerSecond));
    GK::Object* board = findNamed(runningScene(), "text_panel");
    auto* back = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), "btn_back"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(back, nullptr);
    const Box boardBox = pictureBox(board);
    // The credits' own labels (not the back button's) hidden, then shown again.
    std::vector<GK::UILabelTTF*> lines;
    for (GK::UILabelTTF* label : collect<GK::UILabelTTF>(runningScene())) {
        bool onButton = false;
        for (ge::GENode* node = label; node != nullptr; node = node->getParent()) {
            onButton = onButton || node == back;
        }
        if (!onButton) {
            lines.push_back(label);
        }
    }
    ASSERT_GE(lines.size(), 5u);
    for (GK::UILabelTTF* line : lines) {
        line->setVisible(false);
    }
    const contenttest::Picture bare = shot();
    for (GK::UILabelTTF* line : lines) {
        line->setVisible(true);
    }
    const Stray credit = strayText(bare, shot(), {boardBox});
    EXPECT_EQ(credit.outside, 0) << "credit pixels off the board " << boardBox << ":" << credit.where;
    EXPECT_GT(credit.inside, 1000) << "the credits are drawn";
    tap(worldCentre(back));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 4 * kFramesPerSecond));
}

TEST_P(ScreenLooksLanguageContentTest, EveryLoadingTipStaysOnItsBoard) {
    // The loading screen holds still (no clock) while each tip in turn is drawn on it.
    game->changeState(Game::kStateLoading);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateLoading); }, 4 * kFramesPerSecond));
    auto* loading = dynamic_cast<LoadingScene*>(game->getCurrentScene());
    ASSERT_NE(loading, nullptr);
    auto* tip = dynamic_cast<GK::UILabelBase*>(findNamed(runningScene(), LoadingLayer::kTipLabel));
    GK::Object* tipBoard = findNamed(runningScene(), "tip_panel");
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tipBoard, nullptr);
    const Box tipBox = pictureBox(tipBoard);
    tip->setText("");
    const contenttest::Picture noTip = shot();
    std::string offBoard;
    std::string unseen;
    for (unsigned id = 10050; id <= 10100; ++id) {
        tip->setText(LanguageText::getInstance()->getText(id));
        const Stray stray = strayText(noTip, shot(), {tipBox});
        if (stray.outside > 0) {
            offBoard += " @" + std::to_string(id) + ":" + stray.where;
        }
        if (stray.inside <= 100) {
            unseen += " @" + std::to_string(id);
        }
    }
    EXPECT_EQ(offBoard, "") << "tips with pixels off the board " << tipBox;
    EXPECT_EQ(unseen, "") << "tips not drawn";
    game->changeState(Game::kStateMain);
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 4 * kFramesPerSecond));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLooksLanguageContentTest, ::testing::Values("English", "Chinese"));

// The chooser's board is drawn opaque: along both of its inner edges, the whole height of the board,
// every pixel is the board's own colour, whatever of the menu lies under it; its buttons stand on it.
TEST_F(ScreenLooksContentTest, TheLanguageChooserHidesTheMenuUnderIt) {
    GK::Object* language = findNamed(runningScene(), "btn_language");
    ASSERT_NE(language, nullptr);
    tap(worldCentre(language));
    ASSERT_TRUE(runUntil([&] { return findNamed(runningScene(), "language_select") != nullptr; }, kFramesPerSecond));
    runFor(kFramesPerSecond);
    GK::Object* chooser = findNamed(runningScene(), "language_select");
    GK::Object* panel = findNamed(chooser, "panel");
    ASSERT_NE(panel, nullptr);
    const Box board = pictureBox(panel);
    for (const char* button : {"btn_english", "btn_chinese", "btn_cancel"}) {
        auto* item = dynamic_cast<GK::UIButton*>(findNamed(chooser, button));
        ASSERT_NE(item, nullptr) << button;
        EXPECT_TRUE(board.contains(screenBox(item->getMenuItem()))) << button << " on the board " << board;
    }
    // The language the game speaks is ticked, inside its own button; the other is not.
    ASSERT_EQ(LanguageText::getInstance()->getLanguage(), "English");
    GK::Object* english = findNamed(chooser, "current_English");
    GK::Object* chinese = findNamed(chooser, "current_Chinese");
    ASSERT_TRUE(english != nullptr && chinese != nullptr);
    EXPECT_TRUE(contenttest::shownOnScreen(english));
    EXPECT_FALSE(contenttest::shownOnScreen(chinese));
    const std::vector<ge::GESprite*> tick = collect<ge::GESprite>(english);
    ASSERT_FALSE(tick.empty());
    EXPECT_TRUE(screenBox(dynamic_cast<GK::UIButton*>(findNamed(chooser, "btn_english"))->getMenuItem())
                    .contains(screenBox(tick.front())))
        << "the tick stands inside its button";
    const contenttest::Picture picture = shot();
    constexpr int kBoardColour[3] = {46, 50, 80};
    int checked = 0;
    for (int x : {board.left + 8, board.right - 9}) {
        for (int y = board.top + 8; y < board.bottom - 8; ++y) {
            ASSERT_TRUE(near(picture.at(x, y), kBoardColour, 1))
                << "(" << x << ", " << y << ") " << picture.at(x, y)[0] << "," << picture.at(x, y)[1] << ","
                << picture.at(x, y)[2];
            ++checked;
        }
    }
    EXPECT_GT(checked, 400);
}

// While the language chooser stands, no tap reaches the menu under it: not on the board between its
// buttons, not beside it (Play, Credits, Language and Exit lie under the board, the social buttons
// beside it); and the second tap of a quick double tap on Language, which lands where a language
// button comes to stand, chooses nothing. Cancel then closes it.
TEST_F(ScreenLooksContentTest, TheLanguageChooserHoldsEveryTapMeantForTheMenuUnderIt) {
    static int exits = 0;
    exits = 0;
    SystemEvent::setExitFunction([](int) { ++exits; });
    GK::Object* language = findNamed(runningScene(), "btn_language");
    ASSERT_NE(language, nullptr);
    const std::string before = LanguageText::getInstance()->getLanguage();
    tap(worldCentre(language));
    runFor(2);
    tap(worldCentre(language));
    runFor(kFramesPerSecond);
    ASSERT_NE(findNamed(runningScene(), "language_select"), nullptr);
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), before) << "the double tap chose no language";

    const unsigned int shown = runningScene()->getChildrenCount();
    // Points of the menu's buttons that the chooser's own buttons leave free: on the board above, between
    // and below them, and beside the board.
    const struct {
        const char* under;
        float x, y;
    } taps[] = {{"btn_play", 400, 310},
                {"btn_credits", 400, 228},
                {"btn_language", 400, 162},
                {"btn_exit", 400, 94},
                {"btn_share_facebook", 705, 400}};
    for (const auto& spot : taps) {
        SCOPED_TRACE(spot.under);
        const Box menu = screenBox(static_cast<GK::UIButton*>(findNamed(runningScene(), spot.under))->getMenuItem());
        const int x = static_cast<int>(spot.x);
        const int y = static_cast<int>(kDesignHeight - spot.y);
        ASSERT_TRUE(menu.contains(x, y)) << menu;
        for (const char* own : {"btn_english", "btn_chinese", "btn_cancel"}) {
            const Box box = screenBox(static_cast<GK::UIButton*>(findNamed(runningScene(), own))->getMenuItem());
            ASSERT_FALSE(box.contains(x, y)) << own << " " << box;
        }
        tap(spot.x, spot.y);
        runFor(kFramesPerSecond / 2);
        EXPECT_TRUE(showing(Game::kStateMain));
    }
    runFor(kFramesPerSecond);
    EXPECT_EQ(exits, 0) << "the tap on Exit under the board did not end the game";
    int choosers = 0;
    for (GK::Object* object : collect<GK::Object>(runningScene())) {
        choosers += object->getName() == "language_select";
    }
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(runningScene()->getChildrenCount(), shown) << "no dialog opened under or over the chooser";

    tap(worldCentre(findNamed(runningScene(), "btn_cancel")));
    runFor(kFramesPerSecond / 2);
    EXPECT_EQ(findNamed(runningScene(), "language_select"), nullptr);
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), before);
    SystemEvent::setExitFunction(nullptr);
}

// Each tap of the Sound button flips the sound; the button's caption says which way it stands, and a
// veil greys it while sound is off.
TEST_F(ScreenLooksContentTest, TheSoundButtonShowsWhetherSoundIsOn) {
    auto* main = dynamic_cast<MainScene*>(game->getCurrentScene());
    ASSERT_NE(main, nullptr);
    GK::Object* button = findNamed(runningScene(), "btn_mute");
    auto* caption = dynamic_cast<GK::UILabelTTF*>(findNamed(runningScene(), MainLayer::kSoundCaption));
    GK::Object* veil = findNamed(runningScene(), MainLayer::kSoundOffVeil);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(veil, nullptr);
    const ge::GEPoint centre = worldCentre(button);
    // A point of the button's face left of its caption.
    const int x = static_cast<int>(centre.x) - 60;
    const int y = static_cast<int>(kDesignHeight - centre.y);
    const int faceOn = shot().at(x, y)[0];

    const struct {
        bool muted;
        unsigned text;
    } steps[] = {{false, MainLayer::kSoundOnText}, {true, MainLayer::kSoundOffText}, {false, MainLayer::kSoundOnText}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            tap(centre);
        }
        runFor(2);
        EXPECT_EQ(Sound::isEffectsMuted(), steps[i].muted);
        EXPECT_EQ(Sound::isMusicMuted(), steps[i].muted);
        EXPECT_EQ(caption->getCoreLabel()->getString(), LanguageText::getInstance()->getText(steps[i].text));
        EXPECT_EQ(veil->isVisible(), steps[i].muted);
        const int face = shot().at(x, y)[0];
        if (steps[i].muted) {
            EXPECT_NE(face, faceOn) << "the button looks different while sound is off";
        } else {
            EXPECT_EQ(face, faceOn);
        }
    }
}

// The end screen mutes its closing level's effects until it is gone, while the main menu already fades
// in over it: all that time the Sound button says the sound the player chose, on or off.
TEST_F(ScreenLooksContentTest, TheSoundButtonSaysThePlayersChoiceWhileTheMenuFadesInAfterTheEnd) {
    const struct {
        bool soundOff;
        unsigned text;
    } cases[] = {{false, MainLayer::kSoundOnText}, {true, MainLayer::kSoundOffText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soundOff ? "sound off" : "sound on");
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        GK::Object* button = findNamed(runningScene(), "btn_mute");
        ASSERT_NE(button, nullptr);
        if (Sound::isMusicMuted() != c.soundOff) {
            runFor(kFramesPerSecond);
            tap(worldCentre(button));
        }
        ASSERT_EQ(Sound::isMusicMuted(), c.soundOff);
        const std::string said = LanguageText::getInstance()->getText(c.text);

        // The end screen, as the last level's victory leads there; its closing script returns here.
        game->changeState(Game::kStateEnd);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateEnd); }, 5 * kFramesPerSecond));
        ASSERT_TRUE(runUntil([&] { return game->getCurrentState() == Game::kStateMain; }, 60 * kFramesPerSecond));
        int fadingFrames = 0;
        while (!showing(Game::kStateMain) && fadingFrames < 5 * kFramesPerSecond) {
            frame();
            ++fadingFrames;
            auto* menu = dynamic_cast<MainScene*>(game->getCurrentScene());
            ASSERT_NE(menu, nullptr);
            GK::Object* caption = menu->getLayer()->getContent()->findObjectByName(MainLayer::kSoundCaption, 1);
            ASSERT_NE(caption, nullptr);
            ASSERT_EQ(shownText(caption), said) << "frame " << fadingFrames << " of the fade";
        }
        EXPECT_GT(fadingFrames, kFramesPerSecond) << "the menu faded in over the end screen";
        ASSERT_TRUE(showing(Game::kStateMain));
        EXPECT_EQ(shownText(findNamed(runningScene(), MainLayer::kSoundCaption)), said);
        EXPECT_EQ(Sound::isEffectsMuted(), c.soundOff) << "the effects are the player's again";
    }
}

} // namespace
