#pragma once
// The ids of the events the battle's "ui" receiver (UIEventSystem) handles. The buttons of the battle's
// descriptions raise them by number, so a number never changes. Ids not listed here are refused.

enum UIEventId : int {
    // A tap in a plot dialog: shows the whole text while it is still typing; otherwise fires the
    // "close_dialog" trigger of the nearest "plot_dialog" above the tapped button and resumes the battle.
    UIEVENT_CLOSE_PLOT_DIALOG = 6,
    // The revival dialog's pay button: the current battlefield revives the hero for crystals.
    UIEVENT_RELIVE_HERO = 16,
};
