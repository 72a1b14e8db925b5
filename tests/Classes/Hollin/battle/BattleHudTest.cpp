// The heads-up display on its own: it holds the panels it made, so its widgets stay usable when a panel
// leaves the layer early, until clear() lets go of them; without a heads-up layer it builds nothing;
// the stronghold's life is kept without a bar.
#include "battle/BattleHud.h"

#include "BattlefieldTestSupport.h"
#include "LogCapture.h"
#include "Object.h"
#include "UILabel.h"
#include "base/GEAutoreleasePool.h"
#include "battle/Battlefield.h"
#include "nodes/GEDirector.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using battletest::HeldBattlefield;

class BattleHudTest : public testing::Test {
protected:
    void SetUp() override {
        // The interface alone: its crystals and arena-score labels need no font file.
        std::string text = "<begin=Root>\nname=ui\n";
        for (const char* name : {BattleHud::kCrystalsLabel, "score"}) {
            text += std::string("<begin=UILabelTTF>\nname=") + name +
                    "\ntext=?\nfont_name=interface\nfont_size=12\n<end>\n";
        }
        root.write(BattleHud::kInterfaceFile, text + "<end>\n");
    }
    void TearDown() override {
        // Pending autoreleases are settled while the director still exists; purging comes second.
        ge::GEPoolManager::sharedPoolManager()->pop();
        ge::GEDirector::sharedDirector()->purgeDirector();
    }
    // A null label, one of another type and one without its core label all give "(none)", so a
    // missing widget ends in a failed comparison and not in a null dereference.
    static std::string text(GK::UILabelBase* label) {
        auto* ttf = dynamic_cast<GK::UILabelTTF*>(label);
        return ttf != nullptr && ttf->getCoreLabel() != nullptr ? ttf->getCoreLabel()->getString() : "(none)";
    }
    battletest::ResourceRoot root;
};

TEST_F(BattleHudTest, TheDisplayHoldsItsInterfaceUntilItLetsGoEvenWhenTheInterfaceLeavesTheLayerEarly) {
    HeldBattlefield field;
    BattleHud& hud = field->getHeadsUp();
    hud.load();
    GK::Object* ui = hud.getWidgets().interface;
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(hud.getWidgets().crystalsLabel, nullptr);
    // The test's own reference keeps the interface alive past clear(), where its count and its
    // label are still read. The later checks are relative to held: one less once the layer lets
    // go, two less once the display does too.
    ui->retain();
    const unsigned int held = ui->retainCount();

    ui->removeFromParentAndCleanup(true);
    EXPECT_EQ(ui->retainCount(), held - 1) << "the layer let go; the display still holds it";
    // The label pointers are copied here, before clear() resets the display's widgets to null.
    struct Case {
        const char* name;
        void (BattleHud::*set)(int);
        GK::UILabelBase* label;
    } cases[] = {{"crystals", &BattleHud::setCrystalsLabel, hud.getWidgets().crystalsLabel},
                 {"arena score", &BattleHud::setArenaScoreLabel, hud.getWidgets().arenaScoreLabel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (hud.*c.set)(42);
        EXPECT_EQ(text(c.label), "42") << "the widgets of a detached interface still work";
    }

    hud.clear();
    EXPECT_EQ(ui->retainCount(), held - 2) << "clear lets go";
    EXPECT_EQ(hud.getWidgets().interface, nullptr);
    EXPECT_EQ(hud.getWidgets().crystalsLabel, nullptr);
    // The display has no label pointer left, so the label is looked up through ui instead. It must
    // still read the 42 written in the loop; a 7 would mean that the cleared display had kept a
    // way to it.
    hud.setCrystalsLabel(7);
    EXPECT_EQ(text(static_cast<GK::UILabelBase*>(ui->findObjectByName(BattleHud::kCrystalsLabel, 1))), "42")
        << "a cleared display writes nothing";
    ui->release();
}

TEST_F(BattleHudTest, WithoutAHeadsUpLayerNothingIsBuiltAndTheStrongholdsLifeIsStillKept) {
    // No layers are loaded for this battlefield, so the heads-up layer is null, and it is released
    // by hand at the end.
    auto* bare = new Battlefield();
    BattleHud& hud = bare->getHeadsUp();
    ASSERT_EQ(bare->getLayer(Battlefield::kLayerHud), nullptr);
    gktest::LogCapture log;
    hud.load();
    // With no layer, loadCabinet still answers true and logs no error: a missing layer counts as
    // nothing to do, not as a failure.
    EXPECT_TRUE(hud.loadCabinet());
    EXPECT_EQ(hud.getWidgets().interface, nullptr);
    EXPECT_EQ(hud.getWidgets().cabinetPanel, nullptr);
    EXPECT_TRUE(hud.getTrapButtons().empty());
    EXPECT_EQ(log.count("ERR"), 0u) << log.all();

    // 100 is the starting value, read before anything sets it. The calls that follow have no
    // widgets to write to and must simply return, leaving 35 in place.
    EXPECT_FLOAT_EQ(hud.getStrongholdLifePercent(), 100.0f);
    hud.setStrongholdLifePercent(35.0f);
    hud.setWaveProgress(2);
    hud.refreshHeroPanel();
    hud.updateCounters(0.1f);
    hud.clear();
    EXPECT_FLOAT_EQ(hud.getStrongholdLifePercent(), 35.0f) << "kept without a bar, and across a clear";
    bare->release();
}

} // namespace
