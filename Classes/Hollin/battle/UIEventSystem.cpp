/*
 * Turns the numbered events of the battle's buttons into actions on the running battle. An event
 * arrives in onEvent with the sender's object id and a set of text properties, which the small
 * helpers below turn into numbers. The five build-menu commands share one gate (level notice,
 * confirming tap, a battle to act on) before their handler runs. A handler looks the selected
 * building or site up afresh, compares the price with the purse, and lets the building side accept
 * the order before it takes gold. The remaining events pause, show descriptions or attributes,
 * close plot dialogs and open help pages, and need no second tap.
 */
#include "battle/UIEventSystem.h"

#include "Log.h"
#include "app/TextFormat.h"
#include "Object.h"
#include "UIButton.h"
#include "battle/ActionEventSystem.h"
#include "battle/Battlefield.h"
#include "battle/GlobalEffectEventSystem.h"
#include "battle/Purse.h"
#include "battle/SiteHelp.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/UnitUpgradeCost.h"
#include "hud/ArcMenu.h"
#include "hud/AttrGroupControl.h"
#include "hud/BuildMenuState.h"
#include "hud/Notice.h"
#include "hud/WidgetSelection.h"
#include "script/PlotDialog.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {
constexpr const char* kReceiverName = "ui";
constexpr const char* kPlotDialogName = "plot_dialog";
constexpr const char* kCloseTrigger = "close_dialog";
// A build time of 0 or less stands for this many seconds.
constexpr float kDefaultBuildSeconds = 10.0f;

// The property as a number; 0 when it is missing or not a number.
int intProperty(const GK::EventData& event, const char* key) {
    const auto found = event.properties.find(key);
    // atoi stops at the first character that is no digit, so "12abc" gives 12 and "1.9" gives 1.
    return found == event.properties.end() ? 0 : std::atoi(found->second.c_str());
}

// Same rule as intProperty: a missing or unreadable value is 0, which build() then replaces with
// the default build time.
float floatProperty(const GK::EventData& event, const char* key) {
    const auto found = event.properties.find(key);
    return found == event.properties.end() ? 0.0f : float(std::atof(found->second.c_str()));
}

// A missing property and an empty one look the same to the caller: both come back as an empty
// string.
std::string stringProperty(const GK::EventData& event, const char* key) {
    const auto found = event.properties.find(key);
    return found == event.properties.end() ? std::string() : found->second;
}

// The first tap on a button marks it and the event ends there; a sender that is no button selects
// nothing and the event ends too. True only on the confirming tap.
bool isSecondTap(int sender) {
    // The cast gives null both for an id that no longer exists and for an object of another kind,
    // so one test covers the two.
    auto* button = dynamic_cast<GK::UIButton*>(GK::Object::getObjectById(sender));
    return button != nullptr && selectWidget(button);
}

// Resolved by id at the moment of use, because the building may go between the two taps. Null when
// nothing is selected or the id belongs to something that is no building; the handlers check for
// it.
Build* selectedBuild() {
    return dynamic_cast<Build*>(GameObjManager::getInstance()->find(BuildMgr::getInstance()->getSelectedBuildId()));
}

BuildBase* selectedSite() {
    return dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(BuildMgr::getInstance()->getSelectedSiteId()));
}

void closeMenus() {
    BuildMenuState::instance().closeMenus();
}

// An upgrade of the selected building that its units' level holds back marks nothing: the player is
// told where that level is bought. True when it was held back.
bool showUnitLevelFirst() {
    const Build* building = selectedBuild();
    // With nothing selected the event is not held back here; it goes on to the normal tap
    // handling, where upgrade() finds no building and stops.
    if (building == nullptr || BuildMgr::unitLevelAllows(*building)) {
        return false;
    }
    // The text takes the level the upgrade would reach, twice: a building at level 2 is answered
    // with 3 in both places.
    const int next = building->getLevel() + 1;
    Notice::show(formatText(BuildMgr::kUnitLevelFirstText, {next, next}));
    return true;
}

} // namespace

UIEventSystem* UIEventSystem::getInstance() {
    static UIEventSystem instance;
    return &instance;
}

bool UIEventSystem::onEvent(int sender, const GK::EventData& event) {
    // Null when no battle is running; the cases that use it test it first.
    Battlefield* field = Battlefield::current();
    switch (event.eventId) {
    case UIEVENT_SELL_BUILD:
    case UIEVENT_BUILD:
    case UIEVENT_UPGRADE_BUILD:
    case UIEVENT_REPAIR_BUILD:
    case UIEVENT_UPGRADE_POPULATION:
        // Runs ahead of isSecondTap because that call marks the button on the first tap. In the
        // other order a held-back upgrade would leave a marked button behind the notice.
        if (event.eventId == UIEVENT_UPGRADE_BUILD && showUnitLevelFirst()) {
            return true;
        }
        // The tap is judged before the battle is tested, so a first tap marks its button even
        // without a battlefield. Either way the event counts as handled.
        if (!isSecondTap(sender) || field == nullptr) {
            return true;
        }
        switch (event.eventId) {
        case UIEVENT_SELL_BUILD:
            sell(*field);
            break;
        case UIEVENT_BUILD:
            build(*field, sender, event);
            break;
        case UIEVENT_UPGRADE_BUILD:
            upgrade(*field, event);
            break;
        case UIEVENT_REPAIR_BUILD:
            repair(*field, event);
            break;
        // The outer labels let five ids in and four are named above, so this is the population
        // command.
        default:
            upgradePopulation(*field);
            break;
        }
        return true;
    case UIEVENT_OPEN_SUB_MENU:
        openSubMenu(sender, event);
        return true;
    case UIEVENT_NONE:
        return true;
    case UIEVENT_CLOSE_PLOT_DIALOG:
        return closePlotDialog(sender);
    case UIEVENT_PAUSE:
    case UIEVENT_RESUME:
        if (field != nullptr) {
            field->setPaused(event.eventId == UIEVENT_PAUSE, false, true);
        }
        return true;
    case UIEVENT_SHOW_DESCRIPTION:
        return showDescription(event);
    case UIEVENT_ATTRIBUTE_GROUP:
        return showAttributeGroup(sender, event);
    case UIEVENT_INPUT_ON:
    case UIEVENT_INPUT_OFF:
        // Called on the class and not on a battlefield, so the switch also works while no battle
        // is current.
        Battlefield::setOperationsAllowed(event.eventId == UIEVENT_INPUT_ON);
        return true;
    case UIEVENT_RELIVE_HERO:
        if (field != nullptr) {
            field->reliveHero();
        }
        return true;
    case UIEVENT_SHOW_SITE_HELP: {
        // Left unset until pageNamed fills it; it may be read only after that call has returned
        // true.
        SiteHelp::Page page;
        if (!SiteHelp::pageNamed(stringProperty(event, "page"), page)) {
            GK_LOG_ERROR("A help button names no page: " + stringProperty(event, "page"), "error");
            return false;
        }
        // The result is not passed on: a page that could not be made still counts as a handled
        // event.
        SiteHelp::show(sender, page);
        return true;
    }
    default:
        return false;
    }
}

// A value of 300 with 200 gold paid gives back 150. A value of 1050 with 400 paid would give 525
// and is cut to 400. Halves of odd values are rounded down.
int UIEventSystem::sellRefund(const Build& building) {
    // Half the value rises past what was paid at the top levels (half as much again at each); a sale
    // gives back at most the gold paid.
    return std::min(int(float(building.getValue()) * 0.5f), building.getPaid());
}

void UIEventSystem::sell(Battlefield& field) {
    Build* building = selectedBuild();
    if (building == nullptr) {
        return; // the menu stays: its building has gone
    }
    // The refund is worked out before onDead, which takes the building off the field; the pointer
    // must not be used after that call.
    field.addMoney(sellRefund(*building));
    // A sale takes the same path as a building that falls: the site is shown again, running clocks
    // are cancelled and the units are told that their home is gone.
    building->onDead();
    closeMenus();
}

void UIEventSystem::build(Battlefield& field, int sender, const GK::EventData& event) {
    BuildBase* site = selectedSite();
    if (site == nullptr) {
        return;
    }
    const int cost = intProperty(event, "build_cost");
    // Too little gold is no error: the order is skipped and the menus close as usual.
    if (field.getPurse().getMoney() >= cost) {
        float seconds = floatProperty(event, "build_cd");
        // Written as a negated comparison so that a NaN, which compares false with everything,
        // also ends up with the default time.
        if (!(seconds > 0.0f)) {
            seconds = kDefaultBuildSeconds;
        }
        BuildOrder order;
        order.buildFile = stringProperty(event, "buildcfg");
        if (const GK::Object* button = GK::Object::getObjectById(sender)) {
            order.buildType = button->getName();
        }
        order.cost = cost;
        // Paid only when the construction started: a site that refuses keeps the gold with the player.
        if (BuildBase::orderBuild(site->getId(), seconds, order) == 1) {
            field.addMoney(-cost);
        }
    }
    closeMenus();
}

void UIEventSystem::upgrade(Battlefield& field, const GK::EventData& event) {
    Build* building = selectedBuild();
    if (building == nullptr) {
        return;
    }
    const int cost = intProperty(event, "upgrade_cost");
    // The purse is tested first because upgradeBuild has effects of its own; it must not start an
    // upgrade that cannot be paid.
    if (field.getPurse().getMoney() >= cost &&
        BuildMgr::getInstance()->upgradeBuild(building, intProperty(event, "special") == 1, cost)) {
        field.addMoney(-cost);
        // Adds the price to the building's value and paid sums now, while the upgrade clock still
        // runs. Build::finishUpgrade takes it off again with invest(-price) when the next level
        // cannot be made.
        building->invest(cost);
    }
    closeMenus();
}

void UIEventSystem::repair(Battlefield& field, const GK::EventData& event) {
    Build* building = selectedBuild();
    // A building at full life is neither repaired nor charged; the menus just close.
    if (building != nullptr && building->getLife() < building->getLifeMax()) {
        const int cost = intProperty(event, "reapir_cost");
        if (field.getPurse().getMoney() >= cost && BuildMgr::getInstance()->repairBuild(building)) {
            // Unlike an upgrade, a repair is not invested, so it does not raise what a later sale
            // gives back.
            field.addMoney(-cost);
        }
    }
    closeMenus();
}

void UIEventSystem::upgradePopulation(Battlefield& field) {
    Build* building = selectedBuild();
    if (building != nullptr && building->getPopulation() < building->getMaxPopulation()) {
        // The price is looked up for the population to be reached: going from 2 to 3 asks for the
        // cost of 3.
        const int cost =
            UnitUpgradeCost::getInstance()->getCost(building->getBuildType(), building->getPopulation() + 1);
        // The gold leaves the purse as soon as the order is accepted, although the population
        // grows later, when the clock reports back to the building.
        if (field.getPurse().getMoney() >= cost && BuildMgr::getInstance()->upgradePopulation(building)) {
            field.addMoney(-cost);
        }
    }
    closeMenus();
}

void UIEventSystem::openSubMenu(int sender, const GK::EventData& event) {
    ArcMenu* menu = ArcMenu::findOpenMenuOfButton(sender);
    Battlefield* field = Battlefield::current();
    // A button that sits in no open menu is ignored. A missing "parentMenuIndex" reads as 0 and so
    // asks for the sub-menu at index 0.
    if (menu != nullptr && field != nullptr) {
        menu->openSubMenu(field->getParent(), intProperty(event, "parentMenuIndex"));
    }
}

bool UIEventSystem::showDescription(const GK::EventData& event) {
    Battlefield* field = Battlefield::current();
    const std::string file = stringProperty(event, "file");
    GK::Object* shown = file.empty() ? nullptr : GK::createObjectFromFile(file.c_str(), 1);
    if (shown == nullptr) {
        return false;
    }
    shown->applyAction();
    shown->collectTriggers();
    if (field == nullptr) {
        return true; // built and let go: there is no battle to show it on
    }
    const std::string zorder = stringProperty(event, "zorder");
    // Any other text, a missing property included, sends the description to the sky layer.
    if (zorder == "1" || zorder == "true") {
        field->reorderObject(shown, false);
    } else if (ge::GENode* sky = field->getLayer(Battlefield::kLayerSky)) {
        sky->addChild(shown, 0);
    }
    return true;
}

bool UIEventSystem::showAttributeGroup(int sender, const GK::EventData& event) {
    GK::Object* source = GK::Object::getObjectById(sender);
    GK::Object* target =
        source == nullptr ? nullptr : source->findObjectByName(stringProperty(event, "attr_target"), 1);
    if (target == nullptr) {
        GK_LOG_ERROR("target object invalid!", "error");
        return false;
    }
    const GalleryInfo* gallery = GameLib::getInstance()->findGallery(intProperty(event, "gallery_id"));
    if (gallery == nullptr) {
        GK_LOG_ERROR("Gallery id invalid!", "error");
        return false;
    }
    // The record's attribute texts that are set, each with its attribute type (the icon to show).
    const StatTexts& stats = gallery->stats;
    // Holds pointers into the gallery record instead of copies; they are used up before this call
    // returns.
    std::vector<std::pair<int, const std::string*>> shown;
    // Counts all six attributes, the empty ones too, so that the icon still fits the text. With
    // life empty and defense and attack set, the list is (1, defense), (2, attack), and
    // "attr_index" 0 shows defense with icon 1.
    int type = 0;
    for (const std::string* text :
         {&stats.life, &stats.defense, &stats.attack, &stats.attackRange, &stats.attackSpeed, &stats.moveSpeed}) {
        if (!text->empty()) {
            shown.emplace_back(type, text);
        }
        ++type;
    }
    const int index = intProperty(event, "attr_index");
    // The sign is tested before the cast, since a negative index would become a huge size_t. An
    // index past the texts that are set shows nothing and is still a handled event.
    if (index >= 0 && index <= 3 && static_cast<size_t>(index) < shown.size()) {
        AttrGroupControl* control = AttrGroupControl::create();
        if (control != nullptr) {
            control->setAttribute(GameLib::getInstance()->getAttrIconPath(shown[index].first), *shown[index].second);
            target->addChild(control);
        }
    }
    return true;
}

bool UIEventSystem::closePlotDialog(int sender) {
    // A dialog that opened under the player's taps takes none until it has been seen.
    if (!PlotDialogText::takesTaps()) {
        return true;
    }
    // While the text is still being typed a tap completes it and ends here; it takes a further tap
    // to close the dialog.
    if (!PlotDialogText::isIdle()) {
        PlotDialogText::finish();
        return true;
    }
    // The walk begins at the tapped object itself. If that object has gone, or no ancestor bears
    // the name, nothing is closed and the battle stays paused.
    for (ge::GENode* node = GK::Object::getObjectById(sender); node != nullptr; node = node->getParent()) {
        auto* object = GK::Object::fromNode(node);
        if (object != nullptr && object->getName() == kPlotDialogName) {
            // The loop is left right after this, so no node of the dialog is touched once its
            // closing trigger has run.
            GK::Object::callTrigger(object->getObjectId(), kCloseTrigger);
            if (Battlefield* field = Battlefield::current()) {
                field->setPaused(false, false, true);
            }
            break;
        }
    }
    return true;
}

void registerGameEventSystems() {
    UIEventSystem* ui = UIEventSystem::getInstance();
    // Tested receiver by receiver, so one that is already registered does not keep the others from
    // being registered.
    if (!ui->isRegistered()) {
        ui->registerReceiver(kReceiverName);
    }
    GlobalEffectEventSystem* effects = GlobalEffectEventSystem::getInstance();
    if (!effects->isRegistered()) {
        effects->registerReceiver(GlobalEffectEventSystem::kReceiverName);
    }
    ActionEventSystem* actions = ActionEventSystem::getInstance();
    if (!actions->isRegistered()) {
        actions->registerReceiver(ActionEventSystem::kReceiverName);
    }
}
