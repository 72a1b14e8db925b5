// The plot dialog as built: the names the dialog node and the "ui" receiver rely on, and a dialog of the
// level scripts shown from it on a battlefield, typing in the game's dialog font, with a mark on its board
// that says a tap goes on, and closed by its tap area's event.
#include "BattleFixture.h"
#include "ScreenRect.h"

#include "EventReceiver.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "TMDNode.h"
#include "Trigger.h"
#include "UIButton.h"
#include "UILabel.h"
#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "battle/UIEventSystem.h"
#include "nodes/GEScene.h"
#include "script/PlotDialog.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using gamerun::Rect;
using gamerun::worldRect;

using PlotContentTest = contenttest::BattleFixture;

// The first widget under `node` (depth first) that raises an event of `target`.
GK::UIButton* findButtonRaising(ge::GENode* node, const std::string& target) {
    if (auto* button = dynamic_cast<GK::UIButton*>(node)) {
        GK::EventData* click = button->getEvent("click");
        if (click != nullptr && click->eventTarget == target) {
            return button;
        }
    }
    for (unsigned int i = 0; node->getChildren() != nullptr && i < node->getChildrenCount(); ++i) {
        if (GK::UIButton* found =
                findButtonRaising(static_cast<ge::GENode*>(node->getChildren()->objectAtIndex(i)), target)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(PlotContentTest, ThePlotDialogTypesInTheDialogFontAndItsTapAreaFinishesAndClosesIt) {
    ASSERT_TRUE(loadGameTables());
    registerGameEventSystems();
    drawFrame(); // the scene runs: the dialog's trigger actions play
    Battlefield* field = addBattlefield();
    field->initGrid();
    field->loadLayers();

    GK::TMD::Node entry;
    entry.setType("Dialog");
    entry.setValue("background", "ui/plot/plot_dialog.TMD");
    entry.setValue("text", "Hold the bridge!\\nThey come at dusk.");
    entry.setValue("text_duration", "3");
    entry.setValue("text_sound", "sound/typing.wav");
    entry.setValue("dim_width", "600");
    entry.setValue("dim_height", "110");
    PlotDialog node;
    ASSERT_TRUE(node.loadTMD(entry));
    EXPECT_FALSE(node.update(0.02f));
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_EQ(dialogs->getChildrenCount(), 1u);
    auto* dialog = static_cast<GK::Object*>(dialogs->getChildren()->objectAtIndex(0));
    EXPECT_EQ(dialog->getName(), "plot_dialog");
    ASSERT_NE(dialog->getTriggerTable(), nullptr);
    EXPECT_EQ(dialog->getTriggerTable()->count("close_dialog"), 1u);

    GK::UILabelTTF* label = PlotDialogText::getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(static_cast<GK::Object*>(label->getParent())->getName(), "dialog_txt");
    EXPECT_FLOAT_EQ(label->getCoreLabel()->getFontSize(), static_cast<float>(gameSettings().dialog_font_size));
    EXPECT_FLOAT_EQ(label->getCoreLabel()->getDimensions().width, 600.0f);
    field->update(0.2f);
    EXPECT_STREQ(label->getCoreLabel()->getString(), "H");

    // The mark that a tap goes on: on the board, clear of the text's box.
    auto* mark = dynamic_cast<GK::Sprite*>(dialog->findObjectByName("plot_next", 1));
    auto* board = dynamic_cast<GK::Sprite*>(dialog->findObjectByName("plot_board", 1));
    ASSERT_TRUE(mark != nullptr && mark->getCoreSprite() != nullptr && board != nullptr && board->getCoreSprite());
    EXPECT_TRUE(mark->isVisible() && mark->getCoreSprite()->isVisible());
    const Rect markBox = worldRect(mark->getCoreSprite());
    const Rect boardBox = worldRect(board->getCoreSprite());
    const Rect textBox = worldRect(label->getCoreLabel());
    EXPECT_TRUE(boardBox.contains(markBox)) << "the mark stands on the board: " << markBox << " on " << boardBox;
    EXPECT_TRUE(markBox.left >= textBox.right || markBox.top <= textBox.bottom) << "the mark leaves the text clear";

    GK::UIButton* tapArea = findButtonRaising(dialog, "ui");
    ASSERT_NE(tapArea, nullptr);
    const GK::EventData tap = *tapArea->getEvent("click");
    EXPECT_EQ(tap.eventId, UIEVENT_CLOSE_PLOT_DIALOG);
    EXPECT_TRUE(GK::dispatchEvent(tapArea->getObjectId(), tap));
    EXPECT_STREQ(label->getCoreLabel()->getString(), "Hold the bridge!\nThey come at dusk.");
    EXPECT_TRUE(GK::dispatchEvent(tapArea->getObjectId(), tap));
    drawFrame();
    EXPECT_EQ(dialogs->getChildrenCount(), 0u);
    EXPECT_FALSE(field->getMissionEnd().isPaused());
    EXPECT_TRUE(node.update(0.02f));
}

} // namespace
