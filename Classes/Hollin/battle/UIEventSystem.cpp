#include "battle/UIEventSystem.h"

#include "Object.h"
#include "battle/ActionEventSystem.h"
#include "battle/Battlefield.h"
#include "script/PlotDialog.h"

namespace {
constexpr const char* kReceiverName = "ui";
constexpr const char* kPlotDialogName = "plot_dialog";
constexpr const char* kCloseTrigger = "close_dialog";
} // namespace

UIEventSystem* UIEventSystem::getInstance() {
    static UIEventSystem instance;
    return &instance;
}

bool UIEventSystem::onEvent(int sender, const GK::EventData& event) {
    switch (event.eventId) {
    case UIEVENT_CLOSE_PLOT_DIALOG:
        return closePlotDialog(sender);
    case UIEVENT_RELIVE_HERO:
        if (Battlefield* field = Battlefield::current()) {
            field->reliveHero();
        }
        return true;
    default:
        return false;
    }
}

bool UIEventSystem::closePlotDialog(int sender) {
    if (!PlotDialogText::isIdle()) {
        PlotDialogText::finish();
        return true;
    }
    for (ge::GENode* node = GK::Object::getObjectById(sender); node != nullptr; node = node->getParent()) {
        auto* object = dynamic_cast<GK::Object*>(node);
        if (object != nullptr && object->getName() == kPlotDialogName) {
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
    if (!ui->isRegistered()) {
        ui->registerReceiver(kReceiverName);
    }
    ActionEventSystem::getInstance()->registerReceiver(ActionEventSystem::kReceiverName);
}
