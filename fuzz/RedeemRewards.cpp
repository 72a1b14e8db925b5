// The reward description of a redeem reply (CD text from the service server) granted to a fresh save
// record: whatever the text says, crystals and levels never fall, levels stay within their caps, no
// hero or tower the tables do not know is unlocked, and the bonus factor stays a finite number of at
// least 1.
#include "MemFile.h"
#include "ObjectCD.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "dialogs/RedeemCodeDlg.h"
#include "hud/PayDialog.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string home = fuzzsupport::scratchFolder() + "home/";
    setenv("VEXHOLD_HOME", home.c_str(), 1);
    std::string text(reinterpret_cast<const char*>(data), size);
    GK::MemFile file;
    if (!file.attach("cfg", 0x8100, static_cast<uint32_t>(text.size()), 0, text.data())) {
        return 0;
    }
    GK::OwnedCD rewards(GK::loadCD(file, "cfg", 0));
    file.close();
    PlayerInfo* player = PlayerInfo::getInstance();
    const PlayerRecord& current = player->record();
    player->setSlot(1);
    player->reset();
    const PlayerRecord before = player->record();
    RedeemCodeDlg::onRedeemSucceeded(rewards.get());

    const float ratio = Rewards::getFirstPurchaseBonusRatio();
    if (current.crystals < before.crystals || current.heroLevelCap < before.heroLevelCap || current.heroLevelCap > 10 ||
        current.warriorLevel < before.warriorLevel || current.warriorLevel > 3 || current.priestLevel > 3 ||
        !std::isfinite(ratio) || ratio < 1.0f ||
        std::memcmp(current.heroState, before.heroState, sizeof(before.heroState)) != 0 ||
        std::memcmp(current.towerState, before.towerState, sizeof(before.towerState)) != 0) {
        std::abort();
    }
    PayDialog::resetStore();
    fuzzsupport::emptyFolder(home);
    return 0;
}
