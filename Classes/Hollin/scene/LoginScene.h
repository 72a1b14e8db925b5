#pragma once
// The save slots (game state 11): the description "logo/login.TMD" with three slot buttons, which
// raise the "system" events that enter a slot, and for each slot a new-game mark or, for a used slot,
// a summary of its record (furthest level, crystals) and a delete button that asks for confirmation.
// The summaries are read from the slot files into scratch records: the record in memory and the
// current slot stay as they were, and a damaged file stays where it is until its slot is entered.
// The Game owns the LoginScene; the layer lives in the scene; the receiver "login_event" is made by
// the first layer and lives for the process.

#include "EventReceiver.h"
#include "Group.h"
#include "ScreenLayer.h"

namespace GK {
class UIButton;
} // namespace GK

// What a used slot's summary shows: gate and sub gate from 1, and the crystals.
struct SlotSummary {
    int gate = 1;
    int subGate = 1;
    int crystals = 0;
};

// A slot's summary: "logo/login_record_group.TMD" with its labels "label_gate", "label_sub_gate" and
// "label_crystals" filled in; a child of the slot button under kTag.
class SlotInfoGroup : public GK::Group {
public:
    static constexpr int kTag = 10;
    static constexpr const char* kFile = "logo/login_record_group.TMD";
    // Autoreleased; null (logged) when the description or one of its labels is missing.
    static SlotInfoGroup* create(const SlotSummary& summary);
    const char* getTypeName() const override { return "SlotInfoGroup"; }

private:
    bool init(const SlotSummary& summary);
};

class LoginLayer : public ScreenLayer {
public:
    static constexpr int kSlotCount = 3;
    static constexpr const char* kConfirmDeleteFile = "logo/login_confirm_to_del_record.TMD";
    // The confirmation's question, naming the slot ("%d"), in its label "confirm_text".
    static constexpr unsigned kConfirmDeleteText = 21772;

    LoginLayer();
    // Stops being the current layer.
    ~LoginLayer() override;

    // The layer of the screen that is showing; null when none is.
    static LoginLayer* getCurrent();

    // Index 0..2: remembers the slot and opens the confirmation dialog (nothing while another
    // dialog is open); other indexes do nothing.
    void askDelete(int index);
    // Deletes the files of the slot askDelete remembered (the save record and the record of the older
    // format) and shows that slot as empty; nothing when none was asked for.
    void deleteSlot();
    int getSlotToDelete() const { return m_slotToDelete; }

    // The slot's new-game mark, delete button and summary (null when it shows none), slot 1..3.
    GK::UIButton* getSlotButton(int slot) const;
    GK::UIButton* getDeleteButton(int slot) const;
    GK::UIButton* getNewGameMark(int slot) const;
    SlotInfoGroup* getSummary(int slot) const;

    void onExit() override;

protected:
    // The description, its buttons (a missing one fails the screen) and the slots' states.
    bool onInit() override;

private:
    // Shows the slot as used or empty; a used slot whose record reads gets its summary.
    void showSlot(int index);
    void showEmpty(int index);

    GK::UIButton* m_slotButtons[kSlotCount] = {};
    GK::UIButton* m_deleteButtons[kSlotCount] = {};
    GK::UIButton* m_newGameMarks[kSlotCount] = {};
    int m_slotToDelete = -1;
};

class LoginScene : public ScreenScene<LoginLayer> {
public:
    LoginScene();
};

// The receiver "login_event": 1..3 ask to delete that slot, 4 confirms (closing the dialog), 5 keeps
// the slot (closing it). Events while no save-slot screen shows only close the dialog.
class LoginEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kName = "login_event";
    enum { kAskDeleteFirst = 1, kAskDeleteLast = 3, kConfirmDelete = 4, kKeepSlot = 5 };
    // Always true.
    bool onEvent(int sender, const GK::EventData& event) override;
};
