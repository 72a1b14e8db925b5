#pragma once
// The ids of the events the battle's "ui" receiver (UIEventSystem) handles. The buttons of the battle's
// descriptions raise them by number, so a number never changes. Ids not listed here are refused.
// The build-menu commands (sell, build, upgrade, repair, population) take two taps on the same button:
// the first marks it, the second carries the command out (hud/WidgetSelection.h).

enum UIEventId : int {
    // Two taps: the selected building is sold for half its invested value.
    UIEVENT_SELL_BUILD = 1,
    // The sub-menu at "parentMenuIndex" of the menu holding the tapped button opens.
    UIEVENT_OPEN_SUB_MENU = 2,
    // Two taps: the selected site starts building "buildcfg" for "build_cost" gold over "build_cd" seconds.
    UIEVENT_BUILD = 3,
    // Two taps: the selected building upgrades ("special" 1: the special branch) for "upgrade_cost" gold.
    UIEVENT_UPGRADE_BUILD = 4,
    // Handled, does nothing: a button that only shows.
    UIEVENT_NONE = 5,
    // A tap in a plot dialog: shows the whole text while it is still typing; otherwise fires the
    // "close_dialog" trigger of the nearest "plot_dialog" above the tapped button and resumes the battle.
    UIEVENT_CLOSE_PLOT_DIALOG = 6,
    // Two taps: the selected, damaged building is repaired for "reapir_cost" gold (the key is spelled so).
    UIEVENT_REPAIR_BUILD = 7,
    // Two taps: the selected building's population grows by one, priced by the unit upgrade costs.
    UIEVENT_UPGRADE_POPULATION = 8,
    UIEVENT_PAUSE = 10,
    UIEVENT_RESUME = 11,
    // Shows the description "file" on the object layer ("zorder" true, depth by y) or the sky layer.
    UIEVENT_SHOW_DESCRIPTION = 12,
    // The attribute at "attr_index" (0..3, counting the gallery record "gallery_id"'s non-empty stat
    // texts) shown as an icon and its text on the object "attr_target" of the sender's namespace.
    UIEVENT_ATTRIBUTE_GROUP = 13,
    // The battle takes touches again / ignores them.
    UIEVENT_INPUT_ON = 14,
    UIEVENT_INPUT_OFF = 15,
    // The revival dialog's pay button: the current battlefield revives the hero for crystals.
    UIEVENT_RELIVE_HERO = 16,
    // A build site's help page ("page": "units" or "income") over the battle (battle/SiteHelp.h).
    UIEVENT_SHOW_SITE_HELP = 17,
};
