#pragma once
// SiteHelp: the pages of a build site's help sub-menu. "Units" says which unit each building of the
// site's menu trains, how often and how many at a time; "Income" what the gold mine and the quarry pay
// in this level and what the keep pays by itself. Every line comes from the tables the battle uses:
// the menu's build buttons (caption and building file), the building files (population, training
// time, unit, income) and the level's settings (income factors, the keep's own income). A page is a
// message box over the battle, which waits while it is read (unless a dialog of the level script holds it
// already); a touch or its Close button closes it.

#include <string>
#include <vector>

class CommonTMDDlg;

class SiteHelp {
public:
    enum class Page { kUnits, kIncome };

    // The page's description: its title "help_title" and its lines "ID_INFORMATION", closed by
    // "ID_CLOSE" or a touch anywhere.
    static constexpr const char* kPageFile = "logo/site_help_page.TMD";
    // "%s: trains %s, one every %d s, up to %d at a time." (building, unit, seconds, population).
    static constexpr unsigned kUnitsLineText = 21931;
    // "%s: %d gold every %d s." and "%s: %d red stone every %d s." (building or keep, amount, seconds).
    static constexpr unsigned kGoldLineText = 21932;
    static constexpr unsigned kRedStoneLineText = 21933;
    // The keep's name on the income page.
    static constexpr unsigned kKeepText = 21934;
    // The pages' titles, the captions of the help sub-menu's buttons.
    static constexpr unsigned kUnitsTitleText = 21207;
    static constexpr unsigned kIncomeTitleText = 21208;

    // "units" or "income", as the help buttons' events name them; false for anything else.
    static bool pageNamed(const std::string& name, Page& page);

    // The lines of `page` for the site menu holding the help button `helpButtonId` (the help sub-menu's
    // parent menu), one per building of that menu that trains units or pays income, in the menu's
    // order; the income page ends with the keep's own income when the level grants one. Empty when the
    // button belongs to no open menu.
    static std::vector<std::string> pageLines(int helpButtonId, Page page);

    // Shows the page on the running scene and pauses the battle under it until the page closes; null
    // (logged) when the page cannot be made or has no line.
    static CommonTMDDlg* show(int helpButtonId, Page page);
};
