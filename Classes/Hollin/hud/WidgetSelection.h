#pragma once
// The two-tap selection of the build menus: the first tap on a menu button marks it with a check-mark,
// a second tap on the same button confirms it. One selection for each level, as its menus are (a part of
// its BattleWorld: the functions act on the current level's); it keeps the button's object id (not a
// pointer), so a button destroyed while marked is simply no longer selected. The check-mark sprite is
// held only while a button carries it, and goes with the level at the latest.

namespace GK {
class UIWidget;
} // namespace GK

// True exactly when this call confirms the marked widget (the mark then goes). Null: the next tap on
// the still-marked widget marks it again instead of confirming. Any other widget moves the mark to it.
bool selectWidget(GK::UIWidget* widget);
// Puts the check-mark (the "COMMON_HOOK" image of the game's settings) on the centre of the widget's
// menu item, or takes it off; nothing for an item that is no sprite item.
void markWidget(GK::UIWidget* widget, bool on);
// No widget selected, no check-mark anywhere, the next tap marks.
void clearWidgetSelection();
// The marked widget while it exists, else null.
GK::UIWidget* getSelectedWidget();
