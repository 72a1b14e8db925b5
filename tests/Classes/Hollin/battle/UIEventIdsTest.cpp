// The battle's "ui" event ids keep their numbers: the buttons of the battle's descriptions raise them by
// number.
#include "battle/UIEventIds.h"

#include "VocabularyPins.h"

#include <gtest/gtest.h>

namespace {

TEST(UIEventIds, EveryNameKeepsItsNumberAndNoTwoShareOne) {
    gametest::expectPinned({
        VOCABULARY_PIN(UIEVENT_SELL_BUILD, 1),
        VOCABULARY_PIN(UIEVENT_OPEN_SUB_MENU, 2),
        VOCABULARY_PIN(UIEVENT_BUILD, 3),
        VOCABULARY_PIN(UIEVENT_UPGRADE_BUILD, 4),
        VOCABULARY_PIN(UIEVENT_NONE, 5),
        VOCABULARY_PIN(UIEVENT_CLOSE_PLOT_DIALOG, 6),
        VOCABULARY_PIN(UIEVENT_REPAIR_BUILD, 7),
        VOCABULARY_PIN(UIEVENT_UPGRADE_POPULATION, 8),
        VOCABULARY_PIN(UIEVENT_PAUSE, 10),
        VOCABULARY_PIN(UIEVENT_RESUME, 11),
        VOCABULARY_PIN(UIEVENT_SHOW_DESCRIPTION, 12),
        VOCABULARY_PIN(UIEVENT_ATTRIBUTE_GROUP, 13),
        VOCABULARY_PIN(UIEVENT_INPUT_ON, 14),
        VOCABULARY_PIN(UIEVENT_INPUT_OFF, 15),
        VOCABULARY_PIN(UIEVENT_RELIVE_HERO, 16),
    });
}

} // namespace
