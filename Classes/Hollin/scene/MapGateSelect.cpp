// MapLayer's gate dialog: the CommonDialog of "logo/map_gate_select.TMD" on the map layer, showing one
// gate's sub gates with their stars, the selected sub gate's information and tips, and the difficulty
// buttons. The selection itself (gate, sub gate, difficulty) is GameLib's and outlives the dialog.
#include "MapScene.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionMotion.h"
#include "app/Game.h"
#include "app/TextFormat.h"
#include "world/LevelSettings.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/CommonDialog.h"
#include "hud/Notice.h"
#include "hud/StarsGroup.h"
#include "nodes/GESprite.h"
#include "text/GEMenuItem.h"

#include <algorithm>

namespace {

constexpr const char* kGateDialogFile = "logo/map_gate_select.TMD";
constexpr const char* kTipsFile = "logo/gate_tips.TMD";
// The loops below cover the buttons "map_entry_1" to "map_entry_5"; a sixth sub gate in a gate's
// list would get no button.
constexpr int kSubGateButtons = 5;
// The first gate and the arena's gate are played on normal only.
constexpr int kNormalOnlyGates[] = {0, 72};
// The index of normal in the two tables below, whose order is the numbering of GameLib's
// difficulty: 0 easy, 1 normal, 2 hard.
constexpr int kNormal = 1;
const char* const kDifficultyButtons[3] = {"gate_easy", "gate_normal", "gate_hard"};
const char* const kRewardLabels[3] = {"easy_reward_crystals", "normal_reward_crystals", "hard_reward_crystals"};

// The selection mark grows in from 1.5 times its size, the sub-gate buttons from twice theirs.
constexpr float kMarkStartScale = 1.5f;
constexpr float kMarkDuration = 0.25f;
constexpr float kButtonStartScale = 2.0f;
constexpr float kButtonScaleDuration = 0.25f;
constexpr float kButtonFadeDuration = 0.5f;

// Takes the gate as GameLib counts it, from 0, so the entry 0 stands for the gate behind the map's
// "map_entry_1".
bool isNormalOnly(int gate) {
    return std::find(std::begin(kNormalOnlyGates), std::end(kNormalOnlyGates), gate) != std::end(kNormalOnlyGates);
}

// `object` shrinks from `startScale` to its size while it fades in, and its description actions start.
// A widget's menu item stands beside it in the window's menu, so the item is scaled the same way.
void popIn(GK::Object* object, float startScale, float scaleDuration, float fadeDuration) {
    // An earlier pop may still be running; left alone, its scaling would go on beside the new one
    // and the object would end at the wrong size.
    object->stopAllActions();
    object->setScale(startScale);
    // GEScaleBy multiplies the scale the object has, so 1 / startScale brings it back to 1: 2.0 by
    // 0.5, or 1.5 by about 0.667. The qualified call runs GENode's own runAction, even where a
    // derived class declares another.
    object->ge::GENode::runAction(ge::GESpawn::create(ge::GEScaleBy::create(scaleDuration, 1.0f / startScale),
                                                      GK::Action::FadeIn::create(fadeDuration, 0.0f, 1.0f)));
    auto* widget = dynamic_cast<GK::UIWidget*>(object);
    // An object that is no widget, or a widget without a menu item, has nothing more to scale. The
    // item gets the scaling but not the fade.
    if (ge::GEMenuItem* item = widget != nullptr ? widget->getMenuItem() : nullptr) {
        item->stopAllActions();
        item->setScale(startScale);
        item->runAction(ge::GEScaleBy::create(scaleDuration, 1.0f / startScale));
    }
    object->applyAction();
}

// A null object and one that is no label are both left alone, since the cast yields null for
// either; callers can pass the result of a lookup unchecked.
void setLabel(GK::Object* object, const std::string& text) {
    if (auto* label = dynamic_cast<GK::UILabelBase*>(object)) {
        label->setText(text);
    }
}

void setVisibleIfThere(GK::Object* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

} // namespace

// Looked up by tag at every call instead of being kept in a member, so a dialog removed from the
// layer leaves no stale pointer behind. Null when none is there.
CommonDialog* MapLayer::getGateDialog() const {
    return dynamic_cast<CommonDialog*>(getChildByTag(kGateDialogTag));
}

// Without an open dialog the answer is a silent null, which lets the refresh methods run at any
// time; a name that the open dialog lacks is logged.
GK::Object* MapLayer::findInGateDialog(const std::string& name) const {
    CommonDialog* dialog = getGateDialog();
    GK::Object* content = dialog != nullptr ? dialog->getContent() : nullptr;
    if (content == nullptr) {
        return nullptr;
    }
    GK::Object* found = content->findObjectByName(name, 1);
    if (found == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s not found!", name.c_str()), "Debug.Map");
    }
    return found;
}

// Picks the sub gate to open on. With progress at gate 3, sub gate 2, and another gate selected
// before: gate 3 opens on 2, gate 1 with five sub gates on its last, 4, and gate 5 on 0. Opening
// the selected gate again keeps the sub gate chosen there, while an optional gate starts at 0.
void MapLayer::showGateSelect(int gate) {
    GameLib* lib = GameLib::getInstance();
    const PlayerInfo* player = PlayerInfo::getInstance();
    int subGate = lib->currentSubGate;
    if (lib->isOptionalGate(gate)) {
        subGate = 0;
    } else if (gate != lib->currentGate) {
        if (gate == player->record().progressGate) {
            subGate = player->record().progressSubGate;
        } else if (gate < player->record().progressGate) {
            const GateInfo* info = lib->getSubGateList(gate);
            // The last index is the size less one; the maximum turns the -1 of an empty list into
            // 0.
            subGate = info != nullptr ? std::max(0, static_cast<int>(info->subGates.size()) - 1) : 0;
        } else {
            subGate = 0;
        }
    }
    // The selection goes into GameLib before the dialog opens, because openGateDialog reads gate
    // and sub gate from there and takes no arguments.
    lib->currentSubGate = subGate;
    lib->setCurrentGate(gate);
    openGateDialog();
}

// False when the description cannot be built. The earlier dialog and notice are closed by then,
// and the selection in GameLib stays as the caller set it.
bool MapLayer::openGateDialog() {
    CommonDialog::close();
    // A notice about the map (a place's description, a gate still shut) has been read: the dialog the
    // player opened takes its place instead of showing under it.
    Notice::dismiss();
    CommonDialog* dialog = CommonDialog::create(kGateDialogFile, false, false);
    if (dialog == nullptr) {
        return false;
    }
    // Must come before anything is filled in: findInGateDialog reaches the dialog through this tag
    // among the layer's children.
    addChild(dialog, kGateDialogTag, kGateDialogTag);
    GameLib* lib = GameLib::getInstance();
    int difficulty = lib->difficulty;
    if (isNormalOnly(lib->currentGate)) {
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[0]), false);
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[1]), true);
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[2]), false);
        // setDifficulty below stores this in GameLib, so a hard (2) chosen earlier becomes 1 and
        // is still 1 when another gate is opened.
        difficulty = kNormal;
    } else {
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[0]), true);
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[1]), true);
        // Hard is offered once the playthrough counter has left zero.
        setVisibleIfThere(findInGateDialog(kDifficultyButtons[2]), Achievement::getCounter(kCounterPlaythroughs) != 0);
    }
    // Both calls are forced: GameLib may already hold these values, and the equality tests would
    // then leave the new dialog unfilled. The difficulty goes first, because the stars and the
    // reward that setSubGate draws are read for it.
    setDifficulty(difficulty, true);
    setSubGate(lib->currentSubGate, true);
    return true;
}

// Stores the choice before refreshing, since the stars and the reward are looked up with GameLib's
// difficulty. Choosing the same one again without `force` does nothing, so the buttons do not pop
// a second time.
void MapLayer::setDifficulty(int difficulty, bool force) {
    GameLib* lib = GameLib::getInstance();
    if (difficulty == lib->difficulty && !force) {
        return;
    }
    lib->difficulty = difficulty;
    refreshDifficultyButtons(difficulty);
    refreshSubGateButtons();
    refreshGateInfo(lib->currentSubGate);
    // Runs after refreshSubGateButtons, which settles which buttons are visible; hidden ones are
    // not animated.
    popSubGateButtons();
}

// Selects without asking whether the sub gate is open; a tap goes through chooseSubGate, which
// asks first.
void MapLayer::setSubGate(int subGate, bool force) {
    GameLib* lib = GameLib::getInstance();
    if (subGate == lib->currentSubGate && !force) {
        return;
    }
    lib->currentSubGate = subGate;
    refreshSubGateButtons();
    refreshSubGateMarks(subGate);
    refreshGateInfo(subGate);
    refreshGateTips(subGate);
}

// Sub gate 0 is accepted even while locked: no sub gate stands before it in its gate that the
// notice could name.
void MapLayer::chooseSubGate(int subGate) {
    const GameLib* lib = GameLib::getInstance();
    if (lib->isSubGateUnlocked(lib->currentGate, subGate) || subGate <= 0) {
        setSubGate(subGate, false);
        return;
    }
    // A sub gate opens once the one before it is won.
    const int gate = lib->currentGate + 1;
    // Players see numbers from 1. For gate 0 and a locked sub gate 2 the texts are "1-3" and
    // "1-2": `subGate` unchanged is already the number of the one before.
    Notice::show(formatText(kSubGateLockedText,
                            {GK::stringFormat("%d-%d", gate, subGate + 1), GK::stringFormat("%d-%d", gate, subGate)}));
}

// The chosen difficulty is the disabled button, so for 2 easy and normal can be pressed and hard
// cannot. A value outside 0 to 2 leaves the buttons as they were.
void MapLayer::refreshDifficultyButtons(int difficulty) {
    if (difficulty < 0 || difficulty > 2) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (auto* button = dynamic_cast<GK::UIWidget*>(findInGateDialog(kDifficultyButtons[i]))) {
            button->setEnabled(i != difficulty);
        }
    }
}

// Resets a button's stars and finished mark before deciding what it shows, so it can run again
// after any change of sub gate or difficulty.
void MapLayer::refreshSubGateButtons() {
    const GameLib* lib = GameLib::getInstance();
    const int gate = lib->currentGate;
    const int difficulty = lib->difficulty;
    const GateInfo* info = lib->getSubGateList(gate);
    if (info == nullptr || getGateDialog() == nullptr) {
        return;
    }
    const int count = static_cast<int>(info->subGates.size());
    for (int i = 0; i < kSubGateButtons; ++i) {
        const int number = i + 1;
        auto* button = dynamic_cast<GK::UIButton*>(findInGateDialog(GK::stringFormat("map_entry_%d", number)));
        if (button == nullptr) {
            continue;
        }
        // A gate with three sub gates hides the buttons for i = 3 and 4, that is "map_entry_4" and
        // "map_entry_5".
        if (i >= count) {
            button->setVisible(false);
            continue;
        }
        button->setVisible(true);
        GK::Object* stars = button->findObjectByName(GK::stringFormat("star_group_%d", number), 1);
        GK::Object* finished = button->findObjectByName(GK::stringFormat("gate_finished_bg_%d", number), 1);
        if (stars != nullptr) {
            // Without this the stars of the last refresh would pile up, and would stay for a
            // difficulty not yet won, where the loop moves on before adding any.
            stars->removeAllChildrenWithCleanup(true);
        }
        setVisibleIfThere(finished, false);
        // A locked sub gate shows its grey mark over the button, which still takes a tap: the tap is
        // answered with what unlocks it (chooseSubGate).
        const bool unlocked = lib->isSubGateUnlocked(gate, i);
        button->setEnabled(true);
        setVisibleIfThere(button->findObjectByName(GK::stringFormat("locked_mark_%d", number), 1), !unlocked);
        if (!lib->isSubGateCleared(gate, i, difficulty)) {
            continue;
        }
        const int earned = lib->getStars(gate, i, difficulty);
        if (earned <= 0) {
            continue;
        }
        // The finished mark does not depend on the stars: it shows even when the group cannot be
        // created or has no place to go.
        setVisibleIfThere(finished, true);
        StarsGroup* group = StarsGroup::create(earned);
        if (stars != nullptr && group != nullptr) {
            stars->addChild(group);
        }
    }
}

void MapLayer::refreshSubGateMarks(int subGate) {
    const GameLib* lib = GameLib::getInstance();
    const int gate = lib->currentGate;
    if (getGateDialog() == nullptr) {
        return;
    }
    for (int i = 0; i < kSubGateButtons; ++i) {
        const int number = i + 1;
        GK::Object* button = findInGateDialog(GK::stringFormat("map_entry_%d", number));
        if (button == nullptr) {
            continue;
        }
        const bool unlocked = lib->isSubGateUnlocked(gate, i);
        setVisibleIfThere(button->findObjectByName(GK::stringFormat("number_%d", number), 1), unlocked);
        GK::Object* mark = button->findObjectByName(GK::stringFormat("select_effect_%d", number), 1);
        if (mark == nullptr) {
            continue;
        }
        // A selected sub gate can be locked, as chooseSubGate lets 0 through; it then gets no
        // mark, and its number is hidden too.
        if (i == subGate && unlocked) {
            mark->setVisible(true);
            popIn(mark, kMarkStartScale, kMarkDuration, kMarkDuration);
        } else {
            mark->setVisible(false);
        }
    }
}

// Both setters call this: name, text and picture follow the sub gate, the reward follows the
// difficulty as well. Without a dialog or such a sub gate, what is shown stays.
void MapLayer::refreshGateInfo(int subGate) {
    const GameLib* lib = GameLib::getInstance();
    const int gate = lib->currentGate;
    const SubGateInfo* sub = getGateDialog() != nullptr ? lib->getSubGate(gate, subGate) : nullptr;
    if (sub == nullptr) {
        return;
    }
    setLabel(findInGateDialog("gate_name"), lib->getGateName(gate));
    setLabel(findInGateDialog("sub_gate_name"), sub->name);
    if (auto* description = dynamic_cast<GK::UILabelTTF*>(findInGateDialog("gate_desc"))) {
        description->setText(sub->description);
    }
    if (GK::Object* holder = findInGateDialog("gate_screenshot")) {
        // The holder is emptied first, so a picture that cannot be loaded leaves it blank instead
        // of showing another sub gate's.
        holder->removeAllChildrenWithCleanup(true);
        if (ge::GESprite* shot = GK::createCoreSprite(sub->screenshot)) {
            holder->addChild(shot);
        } else {
            GK_LOG_ERROR(GK::stringFormat("The screenshot %s cannot be shown", sub->screenshot.c_str()), "Debug.Map");
        }
    }
    // What the victory gives at five stars, as the battle's end grants it. A level that gives no
    // crystals (the arena, whose reward is its leaderboard) shows no crystal reward at all.
    const int difficulty = lib->difficulty;
    const int reward = Rewards::victoryCrystals(gate, subGate, difficulty, StarsGroup::kMaxStars);
    const bool rewarded = reward > 0;
    setVisibleIfThere(findInGateDialog("reward_caption"), rewarded);
    setVisibleIfThere(findInGateDialog("reward_crystal"), rewarded);
    for (int i = 0; i < 3; ++i) {
        GK::Object* label = findInGateDialog(kRewardLabels[i]);
        // At most one of the three labels shows. For difficulty 2 and a reward of 30,
        // "hard_reward_crystals" reads 30; with a reward of 0 all three are hidden.
        setVisibleIfThere(label, rewarded && i == difficulty);
        if (i == difficulty) {
            setLabel(label, GK::stringFormat("%d", reward));
        }
    }
}

void MapLayer::refreshGateTips(int subGate) {
    const GameLib* lib = GameLib::getInstance();
    CommonDialog* dialog = getGateDialog();
    GK::Object* content = dialog != nullptr ? dialog->getContent() : nullptr;
    const SubGateInfo* sub = content != nullptr ? lib->getSubGate(lib->currentGate, subGate) : nullptr;
    if (sub == nullptr) {
        return;
    }
    std::string tips = sub->tips;
    GK::trim(tips);
    if (tips.empty()) {
        return;
    }
    // Removing the old panel first keeps a single one under the tag; if the new one cannot be
    // built, none is left.
    content->removeChildByTag(kTipsPanelTag, true);
    GK::Object* panel = GK::createObjectFromFile(kTipsFile, 1);
    if (panel == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("%s cannot be built", kTipsFile), "Debug.Map");
        return;
    }
    panel->applyAction();
    panel->collectTriggers();
    // The root of the description may itself be the label, so its own name is tried before its
    // children are searched.
    GK::Object* label = panel->getName() == "gate_tips" ? panel : panel->findObjectByName("gate_tips", 1);
    if (label == nullptr) {
        GK_LOG_ERROR("gate_tips not found!", "Debug.Map");
    }
    // A missing label has been logged but does not stop the panel: setLabel ignores null, and the
    // panel is still added.
    setLabel(label, tips);
    content->addChild(panel, kTipsPanelZ, kTipsPanelTag);
}

void MapLayer::popSubGateButtons() {
    const GameLib* lib = GameLib::getInstance();
    const GateInfo* info = getGateDialog() != nullptr ? lib->getSubGateList(lib->currentGate) : nullptr;
    if (info == nullptr) {
        return;
    }
    for (int number = 1; number <= kSubGateButtons; ++number) {
        GK::Object* button = findInGateDialog(GK::stringFormat("map_entry_%d", number));
        if (button != nullptr && button->isVisible()) {
            popIn(button, kButtonStartScale, kButtonScaleDuration, kButtonFadeDuration);
        }
    }
}

// Every refusal returns false before anything is changed, so the dialog stays open and the
// selection stays as it was.
bool MapLayer::startSelectedGate() {
    GameLib* lib = GameLib::getInstance();
    if (getGateDialog() == nullptr || !lib->isSubGateUnlocked(lib->currentGate, 0)) {
        return false;
    }
    const std::string level = lib->getCurrentLevelFile();
    Game* game = Game::getInstance();
    if (level.empty() || game == nullptr) {
        return false;
    }
    // Set before the change of state, so the path is in place for whatever changeState starts at
    // once.
    NextLevelInfo::instance().levelPath = level;
    game->changeState(Game::kStateLoading);
    CommonDialog::close();
    return true;
}
