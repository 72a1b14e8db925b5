// The battle's "ui" event ids keep their numbers: the buttons of the battle's descriptions raise them by
// number.
#include "battle/UIEventIds.h"

#include "VocabularyPins.h"

#include <gtest/gtest.h>

namespace {

TEST(UIEventIds, EveryNameKeepsItsNumberAndNoTwoShareOne) {
    gametest::expectPinned({
        VOCABULARY_PIN(UIEVENT_CLOSE_PLOT_DIALOG, 6),
        VOCABULARY_PIN(UIEVENT_RELIVE_HERO, 16),
    });
}

} // namespace
