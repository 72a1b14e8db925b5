// The Quarry Depths (the Hidden Quarry's level) as a new player who reads first meets it, in English and
// in Chinese, in the real game through SDL's event queue: he taps each empty build site where it is
// drawn and reads the menu that opens. No button of the menu stands over a text of the field or of the
// heads-up display, and no two texts on the screen lie over each other.
#include "GameRunFixture.h"

#include "UIWidget.h"
#include "battle/LevelLoader.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"
#include "hud/BuildMenuState.h"
#include "nodes/GESprite.h"

#include <string>
#include <utility>
#include <vector>

namespace quarry {

using namespace gamerun;

// How long the reader looks at what came on show before he acts on it.
constexpr int kReadFrames = 2 * kFramesPerSecond;
// The quarry's gate as the map stores it (its gate_index minus 1).
constexpr int kQuarryGate = 70;
// Open ground before the keep, where a tap closes a menu.
const ge::GEPoint kOpenGround(150.0f, 200.0f);

class QuarryContentTest : public GameRunFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(game->setLanguage(GetParam(), true));
    }

    // A new game in slot 1 whose map selection is the quarry, into its battle.
    void enterTheQuarry() {
        ASSERT_NO_FATAL_FAILURE(playNewGame(field, selecting(kQuarryGate, 0)));
        ASSERT_EQ(field->getLevelLoader().getKeys().name, "quarry");
    }

    // Where a site is drawn: the centre of its first picture on show.
    static bool pictureCentre(BuildBase* site, ge::GEPoint& centre) {
        for (ge::GESprite* picture : collect<ge::GESprite>(site->getNode())) {
            if (contenttest::shownOnScreen(picture) && picture->getContentSize().width > 0) {
                centre = worldCentre(picture);
                return true;
            }
        }
        return false;
    }

    static bool isUnder(ge::GENode* node, ge::GENode* ancestor) {
        for (; node != nullptr; node = node->getParent()) {
            if (node == ancestor) {
                return true;
            }
        }
        return false;
    }

    // The open menu reads: its buttons cover no text but their own captions and prices, and no two texts
    // of the screen lie over each other.
    void expectReadable(ArcMenu* menu, const std::string& what) {
        std::vector<std::pair<std::string, Rect>> buttons;
        for (int id : menu->getButtonIds()) {
            auto* widget = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
            if (widget != nullptr && widget->getMenuItem() != nullptr &&
                contenttest::shownOnScreen(widget->getMenuItem())) {
                buttons.emplace_back(widget->getName(), worldRect(widget->getMenuItem()));
            }
        }
        EXPECT_FALSE(buttons.empty()) << what;
        std::vector<std::pair<std::string, Rect>> texts;
        for (const auto& [node, text] : labelsUnder(runningScene())) {
            const Rect rect = worldRect(node);
            if (!contenttest::shownOnScreen(node) || text.find_first_not_of(" \t\n") == std::string::npos ||
                rect.right <= rect.left) {
                continue;
            }
            texts.emplace_back(text, rect);
            if (isUnder(node, menu)) {
                continue;
            }
            for (const auto& [name, box] : buttons) {
                EXPECT_FALSE(box.overlaps(rect, 1.0f)) << what << ": the menu's button " << name << " " << box
                                                       << " stands over \"" << text << "\" " << rect;
            }
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(texts[i].second.overlaps(texts[j].second, 1.0f))
                    << what << ": \"" << texts[i].first << "\" " << texts[i].second << " lies over \"" << texts[j].first
                    << "\" " << texts[j].second;
            }
        }
    }

    Battlefield* field = nullptr;
};

TEST_P(QuarryContentTest, EveryBuildSitesMenuCoversNoTextOfTheScreen) {
    ASSERT_NO_FATAL_FAILURE(enterTheQuarry());
    runFor(kReadFrames);
    std::vector<ge::GEPoint> sites;
    for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
        ge::GEPoint centre;
        if (site->isFree() && pictureCentre(site, centre)) {
            sites.push_back(centre);
        }
    }
    ASSERT_EQ(sites.size(), 3u) << "the quarry's three empty sites";
    for (const ge::GEPoint& site : sites) {
        const std::string what =
            "the menu of the site drawn at (" + std::to_string(int(site.x)) + ", " + std::to_string(int(site.y)) + ")";
        tap(site);
        ASSERT_TRUE(BuildMenuState::instance().isMenuOpen()) << what << " opens on a tap";
        runFor(kReadFrames);
        ArcMenu* menu = ArcMenu::getMenu("ui/arcmenu/build_site.gk");
        ASSERT_NE(menu, nullptr);
        expectReadable(menu, what);
        tap(kOpenGround);
        runFor(kFramesPerSecond);
        ASSERT_FALSE(BuildMenuState::instance().isMenuOpen()) << what << " closes on a tap on open ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, QuarryContentTest, ::testing::Values("English", "Chinese"));

} // namespace quarry
