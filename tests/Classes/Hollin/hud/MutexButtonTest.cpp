// A group of alternative widgets: one shown at a time, an unknown id hides them all, and an id
// entered twice keeps its first widget.
#include "hud/MutexButton.h"

#include "Group.h"
#include "LogCapture.h"
#include "base/GEAutoreleasePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MutexButton, SelectShowsExactlyTheWidgetOfItsId) {
    std::vector<GK::Group*> widgets;
    for (int i = 0; i < 4; ++i) {
        widgets.push_back(new GK::Group());
        // The test keeps its own reference to each widget because it reads their visibility
        // throughout; the loop at the end gives it back.
        widgets.back()->retain();
    }
    // Selecting in a group without widgets has to be harmless.
    MutexButton empty;
    empty.select(0);

    MutexButton group;
    gktest::LogCapture log;
    group.addMutexButtonByID(0, widgets[0]);
    group.addMutexButtonByID(1, widgets[1]);
    group.addMutexButtonByID(2, widgets[2]);
    // The second widget for id 1 is refused with an error, and widget 1 stays the one shown for
    // that id.
    group.addMutexButtonByID(1, widgets[3]);
    EXPECT_EQ(log.countContaining("ERR", "addMutexButtonByID id 1 already exist!"), 1u) << log.all();

    struct Case {
        int selected;
        std::vector<bool> visible; // widgets 0, 1, 2
    } cases[] = {
        {2, {false, false, true}},  {1, {false, true, false}},   {0, {true, false, false}},
        {7, {false, false, false}}, {-1, {false, false, false}}, {1, {false, true, false}},
    };
    // The ids 7 and -1 were never added and hide the whole group; the last case selects 1 again to
    // show that a hidden group recovers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // Made visible before each selection, so a group that had kept this widget would be caught
        // hiding it.
        widgets[3]->setVisible(true);
        group.select(c.selected);
        EXPECT_EQ((std::vector<bool>{widgets[0]->isVisible(), widgets[1]->isVisible(), widgets[2]->isVisible()}),
                  c.visible);
        EXPECT_TRUE(widgets[3]->isVisible()) << "the refused second widget of id 1 is not in the group";
    }
    for (GK::Group* widget : widgets) {
        widget->release();
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
}

} // namespace
