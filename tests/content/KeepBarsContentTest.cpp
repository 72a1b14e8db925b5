// The stronghold's two life bars, the heads-up display's and the one over the keep, show the same life
// in every level with a keep, played on the real game over the built data folder with every tap through
// SDL's event queue: on every frame from the level's first on, after the pause panel's Restart and the
// defeat panel's Restart, and after the keep is hit, healed and repaired. Read from the bars' values after every frame
// and from the drawn pixels; a level without a keep shows a full bar, whatever the level before showed.
#include "GameRunFixture.h"

#include "Sprite.h"
#include "app/SystemEventIds.h"
#include "battle/BattleHud.h"
#include "battle/LevelLoader.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"
#include "nodes/GEProgressTimer.h"
#include "world/GameObjMessages.h"

#include <cmath>
#include <sstream>
#include <string>

namespace keepbars {

using namespace gamerun;

// The player's stronghold of the running level, or null.
Build* keep() {
    if (Battlefield::current() == nullptr) {
        return nullptr;
    }
    for (Build* building : BuildMgr::getInstance()->getBuilds()) {
        if (building->getBuildType() == "build_stronghold") {
            return building;
        }
    }
    return nullptr;
}

// The heads-up display's stronghold bar of the running level, or null.
ge::GEProgressTimer* hudBar() {
    Battlefield* field = Battlefield::current();
    return field != nullptr ? field->getHeadsUp().getWidgets().strongholdBar : nullptr;
}

// The share of the bar over the keep that is filled, in percent, as drawn (its bar sprite's scale).
float keepBarPercent(Build* stronghold) {
    BloodBar& bar = stronghold->getBloodBar();
    if (bar.getRoot() == nullptr || bar.getBar() == nullptr || !bar.getRoot()->isVisible()) {
        return 0.0f;
    }
    return bar.getBar()->getScaleX() * 100.0f;
}

bool green(const unsigned char* p) {
    return p[1] > 120 && p[0] < 130 && p[2] < 130;
}

// The share of the row through the middle of `full` (design points, y up) that is drawn green, in
// percent.
float greenShare(const contenttest::Picture& picture, const Rect& full) {
    const int row = static_cast<int>(kDesignHeight - (full.bottom + full.top) / 2.0f);
    const int left = static_cast<int>(std::lround(full.left));
    const int right = static_cast<int>(std::lround(full.right));
    int lit = 0;
    for (int x = left; x < right; ++x) {
        lit += green(picture.pixel(x, row)) ? 1 : 0;
    }
    return right > left ? 100.0f * static_cast<float>(lit) / static_cast<float>(right - left) : 0.0f;
}

class KeepBarsContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
    }

    // After every frame while watching: the two bars of a level with a keep show the same share.
    void onFrame() override {
        if (!watching) {
            return;
        }
        Build* stronghold = keep();
        ge::GEProgressTimer* bar = hudBar();
        if (stronghold == nullptr || bar == nullptr) {
            return;
        }
        ++compared;
        const float over = keepBarPercent(stronghold);
        const float hud = bar->getPercentage();
        if (std::fabs(over - hud) > 0.01f && disagreements.empty()) {
            std::ostringstream out;
            out << "frame " << compared << " of the watch: the bar over the keep shows " << over
                << " %, the heads-up bar " << hud << " % (the keep's life " << stronghold->getLife() << " of "
                << stronghold->getLifeMax() << ")";
            disagreements = out.str();
        }
    }

    // Frames until the level shows and 300 more of it, the bars compared after each.
    void watchLevelStart(const std::string& what) {
        SCOPED_TRACE(what);
        compared = 0;
        disagreements.clear();
        watching = true;
        ASSERT_TRUE(runUntil([&] { return compared >= 300; }, 600)) << "the level with its keep shows";
        EXPECT_EQ(disagreements, "") << what;
    }

    // The level's dialogs read and closed (a second, then a tap, as a reader does), the battle running.
    void closeDialogs() {
        Battlefield* field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        for (int i = 0; i < 12 && field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount() > 0; ++i) {
            runFor(kFramesPerSecond);
            tap(400.0f, 240.0f);
        }
        ASSERT_EQ(field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount(), 0u);
        if (field->getMissionEnd().isPaused()) {
            field->setPaused(false, false, true);
        }
    }

    // Both bars drawn: each filled green over the keep's share of life, within two points of a bar's
    // width.
    void expectDrawnBars(const std::string& what) {
        SCOPED_TRACE(what);
        Build* stronghold = keep();
        ge::GEProgressTimer* bar = hudBar();
        ASSERT_TRUE(stronghold != nullptr && bar != nullptr);
        const float life =
            100.0f * static_cast<float>(stronghold->getLife()) / static_cast<float>(stronghold->getLifeMax());
        const contenttest::Picture picture = shot();
        ASSERT_EQ(picture.width, 800);
        ASSERT_EQ(picture.height, 480);
        const Rect hudRect = worldRect(bar);
        EXPECT_NEAR(greenShare(picture, hudRect), life, 200.0f / (hudRect.right - hudRect.left)) << "the heads-up bar";
        GK::Sprite* over = stronghold->getBloodBar().getBar();
        ASSERT_NE(over, nullptr);
        // The bar sprite grows to the right from its left end; the whole bar is its unscaled width.
        ge::GENode* parent = over->getParent();
        const ge::GEPoint left = parent->convertToWorldSpace(over->getPosition());
        const ge::GEPoint right = parent->convertToWorldSpace(
            ge::GEPoint(over->getPositionX() + over->getContentSize().width, over->getPositionY()));
        const Rect whole{left.x, left.y - 1.0f, right.x, left.y + 1.0f};
        EXPECT_NEAR(greenShare(picture, whole), life, 200.0f / (whole.right - whole.left)) << "the bar over the keep";
    }

    // The keep hit by an enemy beside it, healed and repaired: both bars agree after each, and follow
    // the life.
    void hitHealAndRepair(const std::string& what) {
        SCOPED_TRACE(what);
        Battlefield* field = Battlefield::current();
        Build* stronghold = keep();
        ASSERT_TRUE(field != nullptr && stronghold != nullptr);
        auto* goblin = new Farmer(kCampEnemy);
        ASSERT_TRUE(goblin->loadFile("farmer/goblin.tmd"));
        goblin->setPosition(stronghold->getPositionX() + 60.0f, stronghold->getPositionY() - 20.0f);
        field->addObject(goblin);
        const int lifeMax = stronghold->getLifeMax();
        struct Step {
            const char* name;
            int sender; // 0: the goblin, -1: none
            int message;
            int amount;
        } steps[] = {
            {"the first hit", 0, GOMSG_DAMAGE, lifeMax / 5},
            {"a second hit", 0, GOMSG_DAMAGE, lifeMax / 10},
            {"a heal", -1, GOMSG_HEAL, lifeMax / 20},
            {"a repair", -1, GOMSG_REPAIR_TICK, lifeMax / 20},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const int before = stronghold->getLife();
            GameObj::sendMessageTo(stronghold->getId(), step.sender == 0 ? goblin->getId() : -1, step.message,
                                   step.amount, 0);
            frame();
            EXPECT_NE(stronghold->getLife(), before) << "the keep's life changed";
            ASSERT_NE(hudBar(), nullptr);
            EXPECT_NEAR(hudBar()->getPercentage(),
                        100.0f * static_cast<float>(stronghold->getLife()) / static_cast<float>(lifeMax), 0.01f);
            EXPECT_NEAR(keepBarPercent(stronghold), hudBar()->getPercentage(), 0.01f);
        }
        field->removeObject(goblin, true, true);
        expectDrawnBars(what + ", after the hits");
    }

    Battlefield* enterLevel(const std::string& level) {
        NextLevelInfo::instance().levelPath = level;
        game->changeState(Game::kStateBattle);
        return Battlefield::current();
    }

    bool watching = false;
    int compared = 0;
    std::string disagreements;
};

TEST_F(KeepBarsContentTest, TheTwoKeepBarsShowTheKeepsLifeFromTheFirstFrameAfterEveryRestartInEveryLevel) {
    const char* const levels[] = {"gate/campaign/1-1.level", "gate/campaign/1-2.level", "gate/campaign/1-3.level",
                                  "gate/campaign/2-1.level", "gate/proving/ground.level"};
    for (const char* level : levels) {
        SCOPED_TRACE(level);
        enterLevel(level);
        ASSERT_NO_FATAL_FAILURE(watchLevelStart("the level's start"));
        ASSERT_NO_FATAL_FAILURE(closeDialogs());
        ASSERT_NO_FATAL_FAILURE(expectDrawnBars("the level's start"));
        ASSERT_NO_FATAL_FAILURE(hitHealAndRepair("the level's start"));

        // The pause panel's Restart: the keep stands with the layout's life again, on both bars.
        GK::Object* panel = openPausePanel(Battlefield::current());
        ASSERT_NE(panel, nullptr);
        GK::Object* restart = findNamed(panel, "restart");
        ASSERT_NE(restart, nullptr);
        compared = 0;
        tap(worldCentre(restart));
        ASSERT_NO_FATAL_FAILURE(watchLevelStart("after the pause panel's Restart"));
        ASSERT_NO_FATAL_FAILURE(closeDialogs());
        ASSERT_NO_FATAL_FAILURE(expectDrawnBars("after the pause panel's Restart"));
        ASSERT_NO_FATAL_FAILURE(hitHealAndRepair("after the pause panel's Restart"));
        watching = false;
        game->changeState(Game::kStateMap);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 100));
    }

    // The keep falls: both bars empty; the defeat panel's Restart brings both back to the layout's life.
    enterLevel("gate/campaign/2-1.level");
    ASSERT_NO_FATAL_FAILURE(watchLevelStart("2-1"));
    ASSERT_NO_FATAL_FAILURE(closeDialogs());
    Build* stronghold = keep();
    ASSERT_NE(stronghold, nullptr);
    auto* ram = new Farmer(kCampEnemy);
    ASSERT_TRUE(ram->loadFile("farmer/goblin_ram.tmd"));
    ram->setPosition(stronghold->getPositionX() + 60.0f, stronghold->getPositionY() - 20.0f);
    Battlefield::current()->addObject(ram);
    GameObj::sendMessageTo(stronghold->getId(), ram->getId(), GOMSG_DAMAGE, stronghold->getLifeMax() * 10, 0);
    ASSERT_TRUE(stronghold->isDead());
    frame();
    ASSERT_NE(hudBar(), nullptr);
    EXPECT_FLOAT_EQ(hudBar()->getPercentage(), 0.0f) << "the fallen keep's heads-up bar";
    Battlefield* field = Battlefield::current();
    ASSERT_TRUE(runUntil(
        [&] {
            return field->getMissionEnd().getFailurePanel() != nullptr &&
                   field->getMissionEnd().getFailurePanel()->isVisible();
        },
        6 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    GK::Object* overRestart = findNamed(field->getMissionEnd().getFailurePanel(), "over_restart");
    ASSERT_NE(overRestart, nullptr);
    compared = 0;
    tap(worldCentre(overRestart));
    ASSERT_NO_FATAL_FAILURE(watchLevelStart("after the defeat panel's Restart"));
    ASSERT_NE(keep(), nullptr);
    EXPECT_LT(keep()->getLife(), keep()->getLifeMax()) << "2-1's keep starts scarred";
    EXPECT_NEAR(hudBar()->getPercentage(), keepBarPercent(keep()), 0.01f);
    watching = false;

    // A level without a keep loaded on the same battlefield, as a script's level switch loads it: a
    // full bar, not the scarred keep of the level before.
    ASSERT_LT(hudBar()->getPercentage(), 100.0f);
    Battlefield* scarred = Battlefield::current();
    GK::EventData select;
    select.eventId = SETID_SELECT_LEVEL;
    select.eventTarget = "system";
    select.properties["level"] = "gate/arena/arena.level";
    ASSERT_TRUE(GK::dispatchEvent(-1, select));
    ASSERT_TRUE(runUntil([&] { return keep() == nullptr && hudBar() != nullptr; }, 3 * kFramesPerSecond));
    EXPECT_EQ(Battlefield::current(), scarred) << "the same battlefield";
    EXPECT_FLOAT_EQ(hudBar()->getPercentage(), 100.0f);
}

} // namespace keepbars
