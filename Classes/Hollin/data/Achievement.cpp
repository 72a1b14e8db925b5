#include "data/Achievement.h"

#include "EventReceiver.h"
#include "Log.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UILabel.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "app/TextFormat.h"
#include "base/GEArray.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "data/AchievementReporter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool isCounter(int index, const char* function) {
    if (index >= 0 && index < PlayerInfo::kCounterCount) {
        return true;
    }
    GK_LOG_ERROR(GK::stringFormat("%s: achievement counter %d does not exist", function, index), "game.data");
    return false;
}

// The news index of the achievement screen's badge, as the "system" receiver's news event takes it.
constexpr const char* kAchievementNewsIndex = "4";
constexpr int kSetNewsFlagEvent = 53;

// Shows a notice that waited for its turn and starts its own actions (its time, fade and removal).
class NoticeTurn : public ge::GEObject {
public:
    explicit NoticeTurn(GK::Object* notice) : m_notice(notice) {}
    // Called by an action of the notice itself, so the notice lives.
    void start() {
        m_notice->setVisible(true);
        m_notice->applyAction();
    }

private:
    GK::Object* m_notice;
};

// The notices of achievements on `node`, waiting or shown.
int noticesOn(ge::GENode* node) {
    int count = 0;
    ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        count += Achievement::isNotice(static_cast<ge::GENode*>(children->objectAtIndex(i))) ? 1 : 0;
    }
    return count;
}

} // namespace

void Achievement::addCounter(int index, int delta, int mode) {
    if (!isCounter(index, "addCounter")) {
        return;
    }
    PlayerInfo* player = PlayerInfo::getInstance();
    const int32_t counter = player->record().achievementCounters[index];
    // Worked out wide so that a counter at its limit saturates instead of overflowing.
    int64_t value = static_cast<int64_t>(counter) + delta;
    if (value < 0) {
        if (mode == kCounterNotBelowZero) {
            value = 0;
        } else if (mode == kCounterAbsolute) {
            value = -value;
        }
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (value < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    }
    player->setCounter(index, static_cast<int32_t>(value));
    AchievementReporter::getInstance()->reportCounter(index);
}

int Achievement::getCounter(int index) {
    return isCounter(index, "getCounter") ? PlayerInfo::getInstance()->record().achievementCounters[index] : 0;
}

void Achievement::setCounters(int first, int count, int value) {
    for (int index = first; index < first + count; ++index) {
        if (isCounter(index, "setCounters")) {
            PlayerInfo::getInstance()->setCounter(index, value);
        }
    }
}

bool Achievement::isNotice(ge::GENode* node) {
    auto* object = dynamic_cast<GK::Object*>(node);
    return object != nullptr && object->getName() == kNoticeName;
}

GK::Object* Achievement::createNotice(const AchievementInfo& record) {
    GK::Object* notice = GK::createObjectFromFile(kNoticeFile, 1);
    if (notice == nullptr) {
        return nullptr;
    }
    if (GK::Object* icon = notice->findObjectByName("icon", 1)) {
        if (ge::GESprite* sprite = GK::createCoreSprite(record.icon)) {
            icon->addChild(sprite);
        }
    }
    if (auto* name = dynamic_cast<GK::UILabelTTF*>(notice->findObjectByName("name", 1))) {
        name->setText(record.name);
    }
    if (auto* text = dynamic_cast<GK::UILabelTTF*>(notice->findObjectByName("descript", 1))) {
        text->setText(record.description);
    }
    // The crystals the grant has just added are said with it: the player sees the count rise.
    auto* caption = dynamic_cast<GK::UILabelTTF*>(notice->findObjectByName("caption", 1));
    if (caption != nullptr && record.reward > 0) {
        caption->setText(formatText(kRewardCaptionText, {record.reward}));
    }
    notice->applyAction();
    notice->collectTriggers();
    return notice;
}

Broadcast<const AchievementInfo&>& Achievement::granted() {
    static auto* news = new Broadcast<const AchievementInfo&>();
    return *news;
}

bool Achievement::isGranted(const AchievementInfo& record) {
    const PlayerRecord& saved = PlayerInfo::getInstance()->record();
    return record.index >= 0 && record.index < static_cast<int>(sizeof(saved.achievementReached)) &&
           saved.achievementReached[record.index] != 0;
}

void Achievement::countGranted(int& granted, int& total) {
    const std::vector<AchievementInfo>& records = GameLib::getInstance()->getAchievements();
    total = static_cast<int>(records.size());
    granted = static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const AchievementInfo& record) { return isGranted(record); }));
}

void Achievement::checkAndNotify(ge::GENode* shownOn) {
    PlayerInfo* player = PlayerInfo::getInstance();
    // By index: the grants below may save, log and add nodes, none of which changes the table.
    const std::vector<AchievementInfo>& records = GameLib::getInstance()->getAchievements();
    for (const AchievementInfo& record : records) {
        if (record.index < 0 || record.index >= static_cast<int>(sizeof(player->record().achievementReached))) {
            continue;
        }
        if (isGranted(record) || getCounter(record.varId) < record.request) {
            continue;
        }
        {
            // The flag and its crystals in one write.
            PlayerInfo::Batch grant;
            player->markAchievementReached(record.index);
            Rewards::grantCrystals(record.reward, Rewards::Source::kAchievement);
        }
        // Now granted, the level reports itself complete.
        AchievementReporter::getInstance()->reportCounter(record.varId);
        granted().publish(record);
        GK::Object* notice = createNotice(record);
        ge::GENode* running = shownOn != nullptr ? shownOn : ge::GEDirector::sharedDirector()->getRunningScene();
        if (notice == nullptr || running == nullptr) {
            // The notice (when made) goes with the autorelease pool; the next pass grants the rest.
            return;
        }
        GK::EventData news;
        news.eventId = kSetNewsFlagEvent;
        news.eventTarget = "system";
        news.properties["ui_news_event"] = kAchievementNewsIndex;
        GK::dispatchEvent(-1, news);
        // Notices take turns, so that no two stand over each other: one granted while others wait or show
        // waits, hidden and its actions held, until theirs have run.
        const int before = noticesOn(running);
        running->addChild(notice, kNoticeZ);
        if (before > 0) {
            notice->stopAllActions();
            notice->setVisible(false);
            auto* turn = new NoticeTurn(notice);
            notice->runAction(ge::GESequence::createWithTwoActions(
                ge::GEDelayTime::create(kNoticeSeconds * static_cast<float>(before)),
                ge::GECallFunc::create(turn, callfunc_selector(NoticeTurn::start))));
            turn->release();
        }
    }
}
