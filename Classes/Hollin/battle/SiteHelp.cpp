/*
 * Builds the text of a build site's help page and shows it over the battle. From the help button
 * it finds the site's menu, walks the menu's buttons and reads the building file each build button
 * names, which yields lines about trained units or about income. The dialog is made from those
 * lines, and a shared delegate holds the battle while it is open. The menu has to be open when the
 * lines are gathered, since they come from its live buttons.
 */
#include "battle/SiteHelp.h"

#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "UIWidget.h"
#include "app/LanguageText.h"
#include "app/TextFormat.h"
#include "base/GEArray.h"
#include "battle/Battlefield.h"
#include "battle/LevelLoader.h"
#include "battle/UIEventIds.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/ArcMenu.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"
#include "world/LevelSettings.h"

#include <cmath>

namespace {

const char* const kLogTag = "game.battle";
// Above the battle's layers and its heads-up display, as the battle's other message boxes stand.
constexpr int kPageZ = 1000;
// A touch closes the page, but not the touch that opened it nor one a moment after it.
constexpr float kTouchLockSeconds = 0.3f;

// What a building file says of the units it trains and the income it pays.
struct BuildingFacts {
    // The defaults mean that the building has none of it: a fact left at zero or empty gives no
    // line on the page.
    std::string unitName;
    int population = 0;
    float trainSeconds = 0.0f;
    int gold = 0;
    float goldSeconds = 0.0f;
    int redStone = 0;
    float redStoneSeconds = 0.0f;
};

bool readFacts(const std::string& path, BuildingFacts& facts) {
    // An empty path is not tried at all; it ends in the same error and false as a file that does
    // not load, and the caller then skips that button.
    const GK::ObjectCD* cd = path.empty() ? nullptr : GK::loadCDFile(path.c_str(), 1);
    if (cd == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The building file %s of a build button cannot be read", path.c_str()), kLogTag);
        return false;
    }
    std::string unitFile;
    cd->getString("farmertype", unitFile);
    // A building without a "farmertype" trains nobody, so its unit facts keep their defaults and
    // the units page leaves it out. The income facts are read either way.
    if (!unitFile.empty()) {
        cd->getString("unit_name", facts.unitName);
        cd->getInt("producemax", &facts.population);
        cd->getFloat("producespeed", &facts.trainSeconds);
    }
    cd->getInt("factory_money", &facts.gold);
    cd->getFloat("factory_money_second", &facts.goldSeconds);
    cd->getInt("factory_red_stone", &facts.redStone);
    cd->getFloat("factory_red_stone_second", &facts.redStoneSeconds);
    return true;
}

// The caption a button shows: the string of its first text label.
std::string captionOf(GK::Object* button) {
    const ge::GEArray* children = button->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        // The static cast relies on the children of a button being nodes; the dynamic cast then
        // passes over those that are not text labels. With no label found, the object's name
        // stands in for the caption.
        auto* label = dynamic_cast<GK::UILabelTTF*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (label != nullptr && label->getCoreLabel() != nullptr) {
            return label->getCoreLabel()->getString();
        }
    }
    return button->getName();
}

int wholeSeconds(float seconds) {
    // Rounds to the nearest second, halves away from zero: 2.5 becomes 3 and 2.4 becomes 2.
    return static_cast<int>(std::lround(seconds));
}

std::string text(unsigned id) {
    return LanguageText::getInstance()->getText(id);
}

// The site menu the help button's sub-menu belongs to; the button's own menu when it has no parent.
ArcMenu* siteMenuOf(int helpButtonId) {
    // Only an open menu is found, so a closed one gives null and the page gets no lines.
    ArcMenu* menu = ArcMenu::findOpenMenuOfButton(helpButtonId);
    if (menu == nullptr) {
        return nullptr;
    }
    auto* parent = dynamic_cast<ArcMenu*>(GK::Object::getObjectById(menu->getParentMenuId()));
    return parent != nullptr ? parent : menu;
}

// The battle waits while a page is read and plays on when it closes, unless it was waiting already.
class PageDelegate : public ICommonTMDDlgDelegate {
public:
    void pauseUnder() {
        Battlefield* field = Battlefield::current();
        // Remembers whether this page is what stops the battle. If it was paused before, the flag
        // stays false and closing the page leaves it paused.
        m_resume = field != nullptr && !field->isPaused();
        if (m_resume) {
            field->setPaused(true, false, false);
        }
    }
    void onTouchOutside() override {}
    void onClose() override {
        Battlefield* field = Battlefield::current();
        if (m_resume && field != nullptr) {
            field->setPaused(false, false, false);
        }
        // Cleared so that a further close without a new pause cannot set the battle going.
        m_resume = false;
    }

private:
    bool m_resume = false;
};

PageDelegate& pageDelegate() {
    // Static, so the raw pointer the dialog keeps stays valid however long the dialog lives.
    static PageDelegate delegate;
    return delegate;
}

} // namespace

// Translates a page's name into its value. An unknown name returns false and leaves the caller's
// page as it was.
bool SiteHelp::pageNamed(const std::string& name, Page& page) {
    if (name == "units") {
        page = Page::kUnits;
        return true;
    }
    if (name == "income") {
        page = Page::kIncome;
        return true;
    }
    return false;
}

std::vector<std::string> SiteHelp::pageLines(int helpButtonId, Page page) {
    std::vector<std::string> lines;
    ArcMenu* menu = siteMenuOf(helpButtonId);
    if (menu == nullptr) {
        return lines;
    }
    Battlefield* field = Battlefield::current();
    // Without a battle the factors stay at 1, so the file's own figures are shown.
    float goldFactor = 1.0f;
    float goldSpeedFactor = 1.0f;
    if (field != nullptr) {
        goldFactor = field->getLevelLoader().getSettings().getGoldCountFactory;
        goldSpeedFactor = field->getLevelLoader().getSettings().getGoldSpeedFactory;
    }
    for (int id : menu->getButtonIds()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(id));
        const GK::EventData* click = button != nullptr ? button->getEvent("click") : nullptr;
        // Filters the menu down to build buttons: an id with no widget, a widget with no click
        // event, or a click that does something else (the help button, for one) is skipped.
        if (click == nullptr || click->eventId != UIEVENT_BUILD) {
            continue;
        }
        const auto file = click->properties.find("buildcfg");
        BuildingFacts facts;
        if (file == click->properties.end() || !readFacts(file->second, facts)) {
            continue;
        }
        const std::string name = captionOf(button);
        if (page == Page::kUnits) {
            if (!facts.unitName.empty() && facts.population > 0) {
                lines.push_back(formatText(kUnitsLineText,
                                           {name, facts.unitName, wholeSeconds(facts.trainSeconds), facts.population}));
            }
            continue;
        }
        // The gold as the building pays it in this level: its amount and interval scaled by the level.
        if (facts.gold >= 1) {
            // The amount is cut to a whole number while the interval is rounded. For example, 25
            // gold every 10 seconds with factors 1.5 and 0.75 gives 37.5 and 7.5, shown as 37 gold
            // every 8 seconds.
            lines.push_back(formatText(kGoldLineText, {name, static_cast<int>(float(facts.gold) * goldFactor),
                                                       wholeSeconds(facts.goldSeconds * goldSpeedFactor)}));
        }
        // Tested apart from the gold, so a building that pays both gets two lines. The level's
        // gold factors do not apply to red stone.
        if (facts.redStone >= 1) {
            lines.push_back(formatText(kRedStoneLineText, {name, facts.redStone, wholeSeconds(facts.redStoneSeconds)}));
        }
    }
    if (page == Page::kIncome && field != nullptr) {
        const LevelSettings& settings = field->getLevelLoader().getSettings();
        // Income the level grants without any building, listed last under its own caption. It is
        // shown unscaled, and it can fill the income page even when no build button pays anything.
        if (settings.goldGrowUnit > 0) {
            lines.push_back(
                formatText(kGoldLineText, {text(kKeepText), settings.goldGrowUnit, settings.goldGrowDelay}));
        }
        if (settings.redStoneGrowUnit > 0) {
            lines.push_back(formatText(kRedStoneLineText,
                                       {text(kKeepText), settings.redStoneGrowUnit, settings.redStoneGrowDelay}));
        }
    }
    return lines;
}

CommonTMDDlg* SiteHelp::show(int helpButtonId, Page page) {
    const std::vector<std::string> lines = pageLines(helpButtonId, page);
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    // Every failure returns null before the battle is paused further down; a pause made earlier
    // would have no dialog whose closing could end it.
    if (lines.empty() || running == nullptr) {
        GK_LOG_ERROR("A build site's help page has nothing to show", kLogTag);
        return nullptr;
    }
    std::string body;
    for (const std::string& line : lines) {
        // The break goes before each line but the first, so two lines become "A\nB" with no empty
        // line at the end.
        body += (body.empty() ? "" : "\n") + line;
    }
    CommonTMDDlg* dialog = CommonTMDDlg::create(kPageFile, {{"information", body}},
                                                CommonTMDDlg::kButtonClose | CommonTMDDlg::kButtonInformation, false,
                                                true, kTouchLockSeconds, CommonTMDDlg::kEffectNone);
    if (dialog == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("The help page %s cannot be made", kPageFile), kLogTag);
        return nullptr;
    }
    GK::Object* content = dialog->getContent();
    auto* title =
        dynamic_cast<GK::UILabelBase*>(content != nullptr ? content->findObjectByName("help_title", 1) : nullptr);
    // The title is optional: a page file without a "help_title" label still shows its lines.
    if (title != nullptr) {
        title->setText(text(page == Page::kUnits ? kUnitsTitleText : kIncomeTitleText));
    }
    running->addChild(dialog, kPageZ);
    // The delegate is attached before the pause, since its onClose is what lets the battle play
    // on.
    dialog->delegate = &pageDelegate();
    pageDelegate().pauseUnder();
    return dialog;
}
