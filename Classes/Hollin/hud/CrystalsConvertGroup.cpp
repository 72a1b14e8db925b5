/*
 * Fills a conversion panel from a description file and the game settings. create runs the plain
 * node init and then init(kind), which picks file, cost and amount, finds both labels and writes
 * the numbers. The description joins the group only as the last step, so a failed init leaves the
 * group without a child.
 */
#include "hud/CrystalsConvertGroup.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "app/Color.h"
#include "app/GameSettings.h"
#include "data/PlayerInfo.h"

namespace {

constexpr const char* kTag = "Debug.CrytalsConvert";

// The bitmap-font label of that name in the description's namespace; null (logged) when missing.
GK::UILabelBMFont* findLabel(GK::Object* description, const char* name, const char* file) {
    // The cast also yields null for an object of another type, so that case is logged and refused
    // like a missing one.
    auto* label = dynamic_cast<GK::UILabelBMFont*>(description->findObjectByName(name, 1));
    if (label == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Get child %s failed in file %s", name, file), kTag);
    }
    return label;
}

} // namespace

CrystalsConvertGroup* CrystalsConvertGroup::create(int kind) {
    auto* group = new CrystalsConvertGroup();
    return ge::finishCreate(group, group->init() && group->init(kind));
}

bool CrystalsConvertGroup::init(int kind) {
    const GameSettings& settings = gameSettings();
    const char* file = nullptr;
    int cost = 0;
    int amount = 0;
    if (kind == 0) {
        file = kMoneyFile;
        cost = settings.crystals_convert2_money_src;
        amount = settings.crystals_convert2_money_target;
    } else if (kind == 1) {
        file = kRedStoneFile;
        cost = settings.crystals_convert2_redstone_src;
        amount = settings.crystals_convert2_redstone_target;
    } else {
        // There is no fallback kind: `file` is still null here, so the group is refused before
        // anything loads.
        GK_LOG_ERROR(GK::stringFormat("CrystalsConvertGroup invalid convert type %d", kind),
                     "CrystalsConvertGroup.Debug");
        return false;
    }
    GK::Object* description = GK::createObjectFromFile(file, 1);
    if (description == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("load tmd %s failed!", file), kTag);
        return false;
    }
    GK::UILabelBMFont* crystals = findLabel(description, "crystals", file);
    if (crystals == nullptr) {
        return false;
    }
    crystals->setText(GK::stringFormat("%d", cost));
    // Compared once, here: with a cost of 10, 9 crystals recolour the label and 10 keep the colour
    // it came with; later changes in the balance do not update it.
    if (PlayerInfo::getInstance()->getCrystals() < cost) {
        crystals->setColor(Color::getInstance()->getColor(Color::kNoEnoughCrystals));
    }
    GK::UILabelBMFont* money = findLabel(description, "money", file);
    if (money == nullptr) {
        return false;
    }
    money->setText(GK::stringFormat("%d", amount));
    description->applyAction();
    description->collectTriggers();
    addChild(description);
    return true;
}
