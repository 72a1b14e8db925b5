#include "hud/PayDialog.h"

#include "EventReceiver.h"
#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "battle/Battlefield.h"
#include "data/PlayerInfo.h"

namespace {

int s_liveCount = 0;
PayDialog* s_current = nullptr;

// The receiver of the panel's buttons ("store_event"), made with the first panel and kept for the rest
// of the process.
class StoreEvent : public GK::IEventReceiver {
public:
    bool onEvent(int, const GK::EventData& event) override {
        if (event.eventId != PayDialog::kCloseEvent) {
            return false;
        }
        if (Battlefield* field = Battlefield::current()) {
            field->setPaused(false, false, true);
        }
        PayDialog::releaseInstance();
        return true;
    }
};

void registerStoreEvent() {
    static StoreEvent receiver;
    if (!receiver.isRegistered()) {
        receiver.registerReceiver(PayDialog::kReceiverName);
    }
}

} // namespace

PayDialog::PayDialog() {
    ++s_liveCount;
    registerStoreEvent();
}

PayDialog::~PayDialog() {
    if (s_current == this) {
        s_current = nullptr;
    }
    releaseInstance();
}

PayDialog* PayDialog::create(const std::string& file) {
    auto* dialog = new PayDialog();
    return ge::finishCreate(dialog, dialog->init() && dialog->initWithFile(file));
}

bool PayDialog::initWithFile(const std::string& file) {
    m_dialog = GK::createObjectFromFile(file.c_str(), 1);
    if (m_dialog == nullptr) {
        GK_LOG_ERROR("pay dialog cannot be made: " + file, "store.gk");
        return false;
    }
    m_dialog->applyAction();
    m_dialog->collectTriggers();
    addChild(m_dialog);
    auto* crystals = dynamic_cast<GK::UILabelBase*>(m_dialog->findObjectByName("crystals_cnt", 1));
    if (crystals == nullptr) {
        GK_LOG_ERROR("crystals_cnt not found!", "store.gk");
        return false;
    }
    crystals->setText(GK::stringFormat("%d", PlayerInfo::getInstance()->getCrystals()));
    s_current = this;
    return true;
}

void PayDialog::releaseInstance() {
    if (s_liveCount < 1) {
        return;
    }
    --s_liveCount;
    if (s_liveCount == 0 && s_current != nullptr) {
        PayDialog* closing = s_current;
        s_current = nullptr;
        closing->removeFromParentAndCleanup(true);
    }
}

int PayDialog::getLiveCount() {
    return s_liveCount;
}

PayDialog* PayDialog::getCurrent() {
    return s_current;
}
