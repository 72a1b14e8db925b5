/*
 * Shows the save slots, each with a summary of its record, a new-game mark or a damaged mark, and
 * deletes a slot after a confirmation. onInit finds the buttons of a slot and then reads its
 * record through showSlot. Button events arrive at one LoginEvent that outlives the layers and
 * finds the current one through s_current. Deleting takes two events: askDelete stores the slot
 * and opens the dialog, and deleteSlot acts on the stored slot once the player confirms. Indexes
 * inside the layer start at 0, slot numbers in names, files and getters at 1.
 */
#include "scene/LoginScene.h"

#include "Log.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "SystemInfo.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/TextFormat.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "dialogs/CommonDialog.h"

#include <cstdint>

namespace {

constexpr const char* kLogTag = "login.debug";
// The layer that events act on: set in onInit, cleared on exit or destruction, and null between
// login screens. It does not own the layer.
LoginLayer* s_current = nullptr;

// Made by the first layer; lives for the process so that its registration never dangles.
void registerReceiver() {
    static LoginEvent* receiver = nullptr;
    if (receiver == nullptr) {
        receiver = new LoginEvent();
        receiver->registerReceiver(LoginEvent::kName);
    }
}

GK::UIButton* findButton(GK::Object* root, const std::string& name) {
    // Gives null both when the name is missing and when the object found is not a button.
    return dynamic_cast<GK::UIButton*>(root->findObjectByName(name, 1));
}

// The summary of a record: its frontier (a win not yet taken to the map counted) as gate and sub gate
// from 1, held to the campaign's last level.
SlotSummary summaryOf(const PlayerRecord& record) {
    GameLib* lib = GameLib::getInstance();
    int gate = 0;
    int subGate = 0;
    lib->frontierOf(record, gate, subGate);
    SlotSummary summary;
    // The record's values are in range (0 up), so only a + 1 at the top could overflow.
    summary.gate = gate < INT32_MAX ? gate + 1 : INT32_MAX;
    summary.subGate = subGate < INT32_MAX ? subGate + 1 : INT32_MAX;
    summary.crystals = record.crystals;
    const int gates = lib->getGateCount();
    // A frontier past the last level is shown as that level: with 5 gates, a frontier of gate 5
    // counted from 0 becomes 6, is cut to 5, and the sub gate becomes the number of sub gates in
    // gate 5. With no gates loaded the values stay as they are.
    if (summary.gate > gates && gates > 0) {
        summary.gate = gates;
        const GateInfo* last = lib->getSubGateList(gates - 1);
        summary.subGate = last != nullptr ? static_cast<int>(last->subGates.size()) : 1;
    }
    return summary;
}

} // namespace

SlotInfoGroup* SlotInfoGroup::create(const SlotSummary& summary) {
    // Autoreleased by its constructor, like every description object: a failed one goes with the pool.
    auto* group = new SlotInfoGroup();
    return group->init(summary) ? group : nullptr;
}

// All three labels are required. The content is attached after they have been found and filled, so
// a failed group never holds a half-filled summary.
bool SlotInfoGroup::init(const SlotSummary& summary) {
    GK::Object* content = GK::createObjectFromFile(kFile, 1);
    if (content == nullptr) {
        return false;
    }
    const struct {
        const char* name;
        int value;
    } labels[] = {
        {"label_gate", summary.gate}, {"label_sub_gate", summary.subGate}, {"label_crystals", summary.crystals}};
    for (const auto& entry : labels) {
        auto* label = dynamic_cast<GK::UILabelTTF*>(content->findObjectByName(entry.name, 1));
        if (label == nullptr) {
            GK_LOG_ERROR(GK::stringFormat("%s not found!", entry.name), kLogTag);
            return false;
        }
        label->setText(GK::stringFormat("%d", entry.value));
    }
    addChild(content);
    content->applyAction();
    content->collectTriggers();
    return true;
}

LoginLayer::LoginLayer() : ScreenLayer("logo/login.TMD", "LoginSlotScene") {
    registerReceiver();
}

LoginLayer::~LoginLayer() {
    // Compared first, because a newer login layer may already have taken the pointer, and the old
    // one's end must not clear it.
    if (s_current == this) {
        s_current = nullptr;
    }
}

LoginLayer* LoginLayer::getCurrent() {
    return s_current;
}

bool LoginLayer::onInit() {
    s_current = this;
    if (!buildContent()) {
        return false;
    }
    for (int index = 0; index < kSlotCount; ++index) {
        const int slot = index + 1;
        const struct {
            const char* pattern;
            GK::UIButton** field;
        } buttons[] = {{"slot_%d", &m_slotButtons[index]},
                       {"delete_slot_%d", &m_deleteButtons[index]},
                       {"new_game_slot_%d", &m_newGameMarks[index]}};
        // All three buttons of a slot must exist, since showSlot and showEmpty use them unchecked.
        // Index 0 looks for slot_1, delete_slot_1 and new_game_slot_1.
        for (const auto& button : buttons) {
            const std::string name = GK::stringFormat(button.pattern, slot);
            *button.field = findButton(getContent(), name);
            if (*button.field == nullptr) {
                GK_LOG_ERROR(name + " not exist!", kLogTag);
                return false;
            }
        }
        showSlot(index);
    }
    showContent();
    GameLib::getInstance()->resetSelection();
    return true;
}

// From here on confirm and delete events find no layer, even if this one is destroyed later. The
// destructor repeats the check for a layer that goes without an exit.
void LoginLayer::onExit() {
    if (s_current == this) {
        s_current = nullptr;
    }
    ScreenLayer::onExit();
}

// Adds a summary without removing an earlier one, which is enough because onInit runs it once for
// each slot.
void LoginLayer::showSlot(int index) {
    const int slot = index + 1;
    PlayerRecord record;
    const PlayerInfo::SlotFile file = PlayerInfo::readSlotRecord(slot, record);
    if (file == PlayerInfo::SlotFile::kAbsent) {
        showEmpty(index);
        return;
    }
    if (file == PlayerInfo::SlotFile::kRecord) {
        // If the summary cannot be built, the slot still counts as filled and keeps its delete
        // button; it just shows no figures.
        if (SlotInfoGroup* summary = SlotInfoGroup::create(summaryOf(record))) {
            m_slotButtons[index]->addChild(summary, 0, SlotInfoGroup::kTag);
        }
    }
    // A damaged record still fills its slot: the player may enter it (its file is then set aside and
    // a new game begins) or delete it.
    if (GK::Object* damaged = findInContent(GK::stringFormat("damaged_slot_%d", slot).c_str())) {
        damaged->setVisible(file == PlayerInfo::SlotFile::kDamaged);
    }
    m_newGameMarks[index]->setVisible(false);
    m_deleteButtons[index]->setVisible(true);
}

// Serves both a slot found empty at the start and one just deleted, so it also removes a summary
// and a damaged mark that may be there.
void LoginLayer::showEmpty(int index) {
    if (ge::GENode* summary = m_slotButtons[index]->getChildByTag(SlotInfoGroup::kTag)) {
        summary->removeFromParentAndCleanup(true);
    }
    if (GK::Object* damaged = findInContent(GK::stringFormat("damaged_slot_%d", index + 1).c_str())) {
        damaged->setVisible(false);
    }
    m_newGameMarks[index]->setVisible(true);
    m_deleteButtons[index]->setVisible(false);
}

void LoginLayer::askDelete(int index) {
    if (index < 0 || index >= kSlotCount) {
        return;
    }
    CommonDialog* dialog = CommonDialog::create(kConfirmDeleteFile, false, false);
    if (dialog == nullptr) {
        return;
    }
    // Stored once the dialog exists, for deleteSlot to read on confirmation. If the dialog cannot
    // be created, the earlier value stays.
    m_slotToDelete = index;
    GK::Object* content = dialog->getContent();
    if (auto* question = dynamic_cast<GK::UILabelBase*>(
            content != nullptr ? content->findObjectByName("confirm_text", 1) : nullptr)) {
        // The player sees the slot number, so index 0 asks about slot 1. Without the label the
        // dialog still opens.
        question->setText(formatText(kConfirmDeleteText, {index + 1}));
    }
    addChild(dialog);
}

void LoginLayer::deleteSlot() {
    // Guards against a confirmation that arrives with no valid slot stored, before any file name
    // is formed from it.
    if (m_slotToDelete < 0 || m_slotToDelete >= kSlotCount) {
        return;
    }
    const int slot = m_slotToDelete + 1;
    // Whether the files were there or not, the slot is empty afterwards.
    GK::deleteFile(PlayerInfo::savePathOfSlot(slot).c_str());
    GK::deleteFile(
        GK::stringFormat("%sRecord_%d.data", SystemInfo::getInstance()->getDocumentsPath().c_str(), slot).c_str());
    PlayerInfo::getInstance()->forgetSlot(slot);
    GameLib::getInstance()->resetSelection();
    // The screen is updated directly instead of reading the slot again, as the slot counts as
    // empty whatever the deletions returned.
    showEmpty(m_slotToDelete);
}

// Takes slot numbers from 1, like the other getters here; a number outside 1 to kSlotCount gives
// null.
GK::UIButton* LoginLayer::getSlotButton(int slot) const {
    return slot >= 1 && slot <= kSlotCount ? m_slotButtons[slot - 1] : nullptr;
}

GK::UIButton* LoginLayer::getDeleteButton(int slot) const {
    return slot >= 1 && slot <= kSlotCount ? m_deleteButtons[slot - 1] : nullptr;
}

GK::UIButton* LoginLayer::getNewGameMark(int slot) const {
    return slot >= 1 && slot <= kSlotCount ? m_newGameMarks[slot - 1] : nullptr;
}

// Null also for a slot without a summary, such as an empty or damaged one.
SlotInfoGroup* LoginLayer::getSummary(int slot) const {
    GK::UIButton* button = getSlotButton(slot);
    return button != nullptr ? dynamic_cast<SlotInfoGroup*>(button->getChildByTag(SlotInfoGroup::kTag)) : nullptr;
}

LoginScene::LoginScene() : ScreenScene(kScreenFadeTransition, 1.0f) {}

bool LoginEvent::onEvent(int, const GK::EventData& event) {
    // Looked up for each event, because the receiver lives longer than any layer.
    LoginLayer* layer = LoginLayer::getCurrent();
    switch (event.eventId) {
    case kConfirmDelete:
        // The dialog is closed even when no layer is left to delete from.
        CommonDialog::close();
        if (layer != nullptr) {
            layer->deleteSlot();
        }
        break;
    case kKeepSlot:
        CommonDialog::close();
        break;
    default:
        if (event.eventId >= kAskDeleteFirst && event.eventId <= kAskDeleteLast && layer != nullptr) {
            // The ids from kAskDeleteFirst on map to slot indexes from 0; askDelete checks the
            // range again. Ids that match nothing are reported as handled too.
            layer->askDelete(event.eventId - kAskDeleteFirst);
        }
        break;
    }
    return true;
}
