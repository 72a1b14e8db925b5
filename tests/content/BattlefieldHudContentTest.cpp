// The battle's heads-up display as shipped: level 1-1 loads it with every widget it fills, and its
// counters, the hero's life bar and the stronghold's bar are drawn where the layout puts them, clear of
// the field's middle.
#include "BattleFixture.h"

#include "LogCapture.h"
#include "Object.h"
#include "UILabel.h"
#include "battle/BattleHud.h"
#include "battle/Battlefield.h"
#include "battle/GlobalEffect.h"
#include "battle/LevelLoader.h"
#include "battle/Purse.h"
#include "data/PlayerInfo.h"
#include "hud/TrapButton.h"
#include "nodes/GEProgressTimer.h"
#include "script/Gate.h"
#include "text/GELabelAtlas.h"
#include "text/GELabelBMFont.h"
#include "text/GEMenuItemSprite.h"
#include "units/Hero.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using testsupport::arrange;

namespace {

using BattlefieldHudContentTest = contenttest::BattleFixture;

// Whether some pixel of the rectangle (GL coordinates) satisfies `match`.
bool anyPixel(const std::vector<testsupport::RGBA>& pixels,
              const std::function<bool(const testsupport::RGBA&)>& match) {
    for (const testsupport::RGBA& pixel : pixels) {
        if (match(pixel)) {
            return true;
        }
    }
    return false;
}

bool red(const testsupport::RGBA& p) {
    return p.r > 140 && p.g < 100 && p.b < 100;
}
bool green(const testsupport::RGBA& p) {
    return p.g > 120 && p.r < 130 && p.b < 130;
}
// The first and last pixel of a row that satisfy `match`, or {-1, -1}.
std::pair<int, int> extentOf(const std::vector<testsupport::RGBA>& row, bool (*match)(const testsupport::RGBA&)) {
    std::pair<int, int> extent{-1, -1};
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
        if (match(row[x])) {
            extent.first = extent.first < 0 ? x : extent.first;
            extent.second = x;
        }
    }
    return extent;
}

// The numbers' pale gold.
bool numberInk(const testsupport::RGBA& p) {
    return p.r > 230 && p.g > 210 && p.b > 130 && p.b < 210;
}

TEST_F(BattlefieldHudContentTest, TheFirstLevelShowsItsCountersBarsAndButtons) {
    ASSERT_TRUE(loadGameTables());
    GameLib::getInstance()->resetSelection();
    PlayerInfo* player = PlayerInfo::getInstance();
    {
        testsupport::RecordArrangement arranged(player);
        arranged->selectedHero = 0;
        arranged->crystals = 30;
        arranged->heroLevelCap = 10;
    }
    const int8_t slots[5] = {1, 0, 2, 0, 0};
    std::copy(slots, slots + 5, arrange(player)->towerSlots);
    Battlefield* field = addBattlefield();
    gktest::LogCapture log;
    ASSERT_TRUE(field->loadLevel("gate/campaign/1-1.level"));
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();

    const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
    ASSERT_NE(hud.interface, nullptr);
    for (GK::Object* widget : {hud.moneyConvertButton, hud.redStoneConvertButton, hud.moneyButton, hud.redStoneButton,
                               hud.shareButton, hud.screenshotButton, hud.killAllButton, hud.winButton,
                               hud.failedButton, hud.heroBarPanel, hud.strongholdBarPanel, hud.cabinetPanel}) {
        EXPECT_NE(widget, nullptr);
    }
    EXPECT_NE(hud.interface->findObjectByName("pause_button", 1), nullptr);
    ASSERT_NE(hud.crystalsLabel, nullptr);
    ASSERT_NE(hud.moneyLabel, nullptr);
    ASSERT_NE(hud.heroLifeBar, nullptr);
    ASSERT_NE(hud.strongholdBar, nullptr);
    ASSERT_NE(hud.waveBar, nullptr);
    for (ge::GELabelBMFont* label : hud.heroLabels) {
        ASSERT_NE(label, nullptr);
    }
    ASSERT_NE(hud.heroPortrait, nullptr);
    EXPECT_NE(hud.heroPortrait->getItem(), nullptr) << "the hero's portrait is a picture of the table icons";
    ASSERT_EQ(field->getHeadsUp().getTrapButtons().size(), 2u);
    for (TrapButton* button : field->getHeadsUp().getTrapButtons()) {
        EXPECT_NE(button->getNormalSprite(), nullptr) << "each tower shows its icon";
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(field->getHeroSkillButton(i), nullptr);
        EXPECT_NE(field->getHeroSkillButton(i)->getItem(), nullptr) << "the knight's skill " << i + 1;
    }
    const int waves = field->getLevelLoader().getGate()->getWaveCount();
    ASSERT_GT(waves, 0);
    field->setWaveProgress(1);
    EXPECT_FLOAT_EQ(hud.waveBar->getPercentage(), 100.0f / static_cast<float>(waves));

    // The money rolled to the level's start, the hero at full life, the stronghold unhurt.
    BattleHud::moneyCounter().setValue(field->getPurse().getMoney());
    field->setMoneyLabel(field->getPurse().getMoney());
    EXPECT_STREQ(hud.moneyLabel->getString(), "300");
    field->refreshHeroPanel();
    drawFrame();
    EXPECT_TRUE(anyPixel(readRect(462, 457, 40, 19), numberInk)) << "the money";
    EXPECT_TRUE(anyPixel(readRect(650, 457, 24, 19), numberInk)) << "the crystals";
    EXPECT_TRUE(red(readPixel(64, 58))) << readPixel(64, 58) << " the hero's life, left";
    EXPECT_TRUE(red(readPixel(132, 58))) << readPixel(132, 58) << " the hero's life, right";
    EXPECT_TRUE(green(readPixel(676, 437))) << readPixel(676, 437) << " the stronghold, left";
    EXPECT_TRUE(green(readPixel(784, 437))) << readPixel(784, 437) << " the stronghold, right";
    // Each tower's cost reads as red stone: the stone is drawn just right of the number, and it ends
    // before the next tower's button begins.
    const std::vector<TrapButton*>& cabinet = field->getHeadsUp().getTrapButtons();
    for (size_t i = 0; i < cabinet.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<ge::GELabelAtlas*> numbers = contenttest::collect<ge::GELabelAtlas>(cabinet[i]);
        ASSERT_EQ(numbers.size(), 1u);
        const ge::GESize size = numbers[0]->getContentSize();
        const ge::GEPoint right = numbers[0]->convertToWorldSpace(ge::GEPoint(size.width, size.height / 2.0f));
        const std::vector<testsupport::RGBA> beside =
            readRect(static_cast<int>(right.x) + 1, static_cast<int>(right.y) - 3, 12, 6);
        EXPECT_TRUE(anyPixel(beside, red)) << "a red stone right of the number at " << right.x << ", " << right.y;
        if (i + 1 < cabinet.size()) {
            ge::GESprite* next = cabinet[i + 1]->getNormalSprite();
            ASSERT_NE(next, nullptr);
            const float nextLeft = next->convertToWorldSpace(ge::GEPoint(0.0f, 0.0f)).x;
            EXPECT_LE(right.x + 1.0f + 12.0f, nextLeft) << "the stone stays off the next button";
        }
    }
    // The middle of the field stays the field's: the hero at its start is drawn there.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(193, 347), {200, 200, 215, 255}, 4)) << "the hero";

    // Hurt, both bars empty from the right.
    Hero* hero = field->getHero();
    ASSERT_NE(hero, nullptr);
    hero->setLife(hero->getLifeMax() / 4);
    field->refreshHeroPanel();
    field->setStrongholdLifePercent(50.0f);
    drawFrame();
    EXPECT_TRUE(red(readPixel(64, 58))) << readPixel(64, 58);
    EXPECT_FALSE(red(readPixel(132, 58))) << readPixel(132, 58);
    EXPECT_TRUE(green(readPixel(676, 437))) << readPixel(676, 437);
    EXPECT_FALSE(green(readPixel(784, 437))) << readPixel(784, 437);
}

TEST_F(BattlefieldHudContentTest, TheHudStandsStillWhileAQuakeShakesTheField) {
    Battlefield* field = loadFirstLevel();
    ASSERT_NE(field, nullptr);
    field->refreshHeroPanel();
    field->setStrongholdLifePercent(50.0f);
    drawFrame();
    // The hero's life bar on its panel at the bottom left and the stronghold's on its panel at the top
    // right, as the still screen draws them.
    const auto heroBar = [this] { return extentOf(readRect(0, 58, 230, 1), red); };
    const auto strongholdBar = [this] { return extentOf(readRect(650, 437, 150, 1), green); };
    const auto heroBarStill = heroBar();
    const auto strongholdBarStill = strongholdBar();
    ASSERT_GT(heroBarStill.first, 0);
    ASSERT_GT(strongholdBarStill.first, 0);

    std::srand(7);
    auto* quake = new QuakeEffect();
    quake->init(0.5f, 8.0f);
    GlobalEffect::add(quake);
    int shaken = 0;
    for (int frame = 0; frame < 12; ++frame) {
        GlobalEffect::updateAll(1.0f / 30.0f);
        shaken += field->getPositionX() != 0.0f || field->getPositionY() != 0.0f ? 1 : 0;
        drawFrame();
        EXPECT_EQ(heroBar(), heroBarStill) << "frame " << frame << ": the hero's bar";
        EXPECT_EQ(strongholdBar(), strongholdBarStill) << "frame " << frame << ": the stronghold's bar";
    }
    EXPECT_GE(shaken, 10) << "the field shook";
    GlobalEffect::clearAll();
    EXPECT_FLOAT_EQ(field->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(field->getLayer(Battlefield::kLayerHud)->getPositionX(), 0.0f);
}

} // namespace
