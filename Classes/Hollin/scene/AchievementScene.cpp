/*
 * Builds the achievement screen from its description and keeps it in step with the category and
 * level chosen. On opening, pending achievements are granted first, then the records are sorted
 * into categories with the next ungranted one noted for each, and the bars are drawn from that. A
 * choice arrives as an event at the process-wide receiver, which finds the layer through s_current
 * and calls selCategory and then selLevel, or selLevel alone. The record lists hold pointers into
 * GameLib's achievements, so those records must stay in place while the layer lives. The bars and
 * the next-level map are filled once during onInit and do not follow later grants.
 */
#include "scene/AchievementScene.h"

#include "ActionKinds.h"
#include "Log.h"
#include "Object.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "app/GameSettings.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"

#include <algorithm>

namespace {

AchievementLayer* s_current = nullptr;
// The small icon a category shows on a level button; replaced when another category is chosen.
constexpr int kIconTag = 101;
// One direction only: fading out and back in makes a full blink of 2 seconds.
constexpr float kShineFadeSeconds = 1.0f;
constexpr float kFlashSeconds = 0.25f;
// The small icons stand in the middle of their level buttons, half as large again as their pictures.
constexpr float kIconScale = 1.5f;
const ge::geColor3B kNotReachedTint{120, 120, 120};
// getCategory returns a reference, so an unknown category needs an empty list that outlives the
// call; a local one would dangle.
const std::vector<const AchievementInfo*> kNoRecords;

// A sprite of the configured image blinking for ever: fade out, fade in.
ge::GESprite* makeShine(ImagePath image) {
    // May be null when the picture cannot be made; the callers then show no shine and leave their
    // field null.
    ge::GESprite* shine = GK::createCoreSprite(gameSettings().getImagePath(image));
    if (shine != nullptr) {
        shine->runAction(ge::GERepeatForever::create(ge::GESequence::createWithTwoActions(
            ge::GEFadeOut::create(kShineFadeSeconds), ge::GEFadeIn::create(kShineFadeSeconds))));
    }
    return shine;
}

// Takes the pointer by reference so that the caller's field is cleared along with the sprite. The
// holder owns the sprite, so a field left set would point at a freed node on the next choice.
// Cleanup also ends the blink that would otherwise repeat for ever.
void removeShine(ge::GESprite*& shine) {
    if (shine != nullptr) {
        shine->removeFromParentAndCleanup(true);
        shine = nullptr;
    }
}

} // namespace

AchievementLayer::AchievementLayer() : ScreenLayer("logo/achievement.TMD", "AchievementScene") {
    setTag(kLayerTag);
}

// Clears the pointer only when it is still this layer's own: a newer screen may have registered
// itself before this one is destroyed, and it must stay current.
AchievementLayer::~AchievementLayer() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

AchievementLayer* AchievementLayer::getCurrent() {
    return s_current;
}

// The order matters here. The buttons must be found before selCategory fills them and the labels
// before selLevel writes to them, while the lists must exist before the progress bars and both
// selections read them.
bool AchievementLayer::onInit() {
    if (!buildContent()) {
        return false;
    }
    s_current = this;
    showContent();
    for (int i = 0; i < kLevelButtons; ++i) {
        // The buttons are named "b1" to "b8" but stored from index 0. A missing object, or one
        // that is no button, leaves null, which the users of the array check for.
        m_levelButtons[i] = dynamic_cast<GK::UIButton*>(findInContent(GK::stringFormat("b%d", i + 1).c_str()));
    }
    m_textLabel = dynamic_cast<GK::UILabelBase*>(findInContent("Text"));
    m_rewardLabel = dynamic_cast<GK::UILabelBase*>(findInContent("Reward"));
    m_headerLabel = dynamic_cast<GK::UILabelBase*>(findInContent("HeaderLabel"));
    // What is due is granted before the lists are built, so that they show it; its notice goes onto this
    // screen, which is not yet the running scene.
    Achievement::checkAndNotify(this);
    buildLists();
    for (int category = 1; category <= kCategories; ++category) {
        showCategoryProgress(std::to_string(category));
    }
    selCategory("1");
    selLevel("1", 1);
    // Cleared at the end, after checkAndNotify, so that news a grant raises during this opening is
    // taken as seen too.
    PlayerInfo::getInstance()->clearNewsFlag(Achievement::kNewsBit);
    return true;
}

void AchievementLayer::onExit() {
    // The layer stops taking events as soon as it leaves the stage, even if something still holds
    // it; the destructor repeats the check for a layer that never got this far.
    if (s_current == this) {
        s_current = nullptr;
    }
    ScreenLayer::onExit();
}

// Positions on the level buttons follow the order of GameLib's records and are not sorted by
// level. The next achievement, in contrast, is picked by lowest level: with levels 1, 2 and 3
// where only 2 is granted, m_next holds level 1. A category with everything granted gets no entry,
// and showCategoryProgress takes that absence as complete.
void AchievementLayer::buildLists() {
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
        m_categories[record.category].push_back(&record);
        if (Achievement::isGranted(record)) {
            continue;
        }
        auto next = m_next.find(record.category);
        if (next == m_next.end() || record.level < next->second->level) {
            m_next[record.category] = &record;
        }
    }
}

// Goes by the level and not by the place in the list. Records of levels 1, 2 and 3 with 1 and 3
// granted open on position 3, although level 2 is still open. An empty category gives 1 as well,
// which selLevel answers by clearing the texts.
int AchievementLayer::getOpeningPosition(const std::string& key) const {
    const std::vector<const AchievementInfo*>& records = getCategory(key);
    // The granted level of highest level; 1 when none is.
    int position = 1;
    int highest = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (Achievement::isGranted(*records[i]) && (highest == 0 || records[i]->level > highest)) {
            highest = records[i]->level;
            position = static_cast<int>(i) + 1;
        }
    }
    return position;
}

void AchievementLayer::showCategoryProgress(const std::string& key) {
    // The bar and the numbers beside it tell one thing: how far the category's next level is reached,
    // its counter over its target. A category whose levels are all granted shows its last level full.
    const AchievementInfo* shown = getNextAchievement(key);
    const bool complete = shown == nullptr;
    if (complete) {
        for (const AchievementInfo* record : getCategory(key)) {
            // Of records sharing the highest level the later one is taken, since equal levels
            // replace the one held.
            if (shown == nullptr || record->level >= shown->level) {
                shown = record;
            }
        }
    }
    auto* count = dynamic_cast<GK::UILabelTTF*>(findInContent(("level_" + key).c_str()));
    auto* target = dynamic_cast<GK::UILabelTTF*>(findInContent(("level_" + key + "_of").c_str()));
    // A level without a target has no share to show.
    const bool measured = shown != nullptr && shown->request > 0;
    // The counter is held within 0 and the target: a counter of 130 against 100 shows 100 and a
    // full bar. For a complete category the target itself is shown and the counter is not read.
    const int reached = !measured  ? 0
                        : complete ? shown->request
                                   : std::clamp(Achievement::getCounter(shown->varId), 0, shown->request);
    if (count != nullptr) {
        count->setText(measured ? GK::stringFormat("%d", reached) : "");
    }
    if (target != nullptr) {
        target->setText(measured ? GK::stringFormat("/%d", shown->request) : "");
    }
    GK::Object* holder = findInContent(("next_level_" + key).c_str());
    // Leaving here when nothing is measured also guards the division by the target below.
    if (holder == nullptr || !measured) {
        return;
    }
    ge::GESprite* bar = GK::createCoreSprite(gameSettings().getImagePath(ACHIEVEMENT_PROGRESS));
    ge::GEProgressTimer* timer = bar != nullptr ? ge::GEProgressTimer::create(bar) : nullptr;
    if (timer == nullptr) {
        return;
    }
    timer->setType(ge::kGEProgressTimerTypeBar);
    timer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    // A midpoint at the left edge and a change rate along x alone make the bar grow from left to
    // right at its full height.
    timer->setMidpoint(ge::GEPoint(0.0f, 0.0f));
    timer->setBarChangeRate(ge::GEPoint(1.0f, 0.0f));
    // The cast comes before the division, which in whole numbers would give 0 for every unfinished
    // level. 30 of 120 gives 25.
    timer->setPercentage(static_cast<float>(reached) / shown->request * 100.0f);
    holder->addChild(timer);
}

const AchievementInfo* AchievementLayer::getNextAchievement(const std::string& key) const {
    auto found = m_next.find(key);
    return found == m_next.end() ? nullptr : found->second;
}

const std::vector<const AchievementInfo*>& AchievementLayer::getCategory(const std::string& key) const {
    auto found = m_categories.find(key);
    return found == m_categories.end() ? kNoRecords : found->second;
}

GK::UIButton* AchievementLayer::getLevelButton(int number) const {
    return number >= 1 && number <= kLevelButtons ? m_levelButtons[number - 1] : nullptr;
}

// Does not touch the texts or the level's shine, so a caller changing category follows it with
// selLevel, as onInit and the receiver do. m_currentCategory is what later level events refer to.
void AchievementLayer::selCategory(const std::string& key) {
    m_currentCategory = GK::toInt(key);
    removeShine(m_categoryShine);
    if (GK::Object* category = findInContent(key.c_str())) {
        const std::string holderName = GK::stringFormat("shine_bg_%d", m_currentCategory);
        // The search starts at the category's own object, and the holder's name carries the number
        // too: category 3 looks for "shine_bg_3". A missing holder is logged and the choice goes
        // on without a shine.
        GK::Object* holder = category->findObjectByName(holderName, 1);
        ge::GESprite* shine = holder != nullptr ? makeShine(ACHIEVEMENT_MINIBASE_FRAME) : nullptr;
        if (holder == nullptr) {
            GK_LOG_ERROR("invalid " + holderName, "Debug.Achievement");
        } else if (shine != nullptr) {
            shine->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
            holder->addChild(shine);
            m_categoryShine = shine;
        }
    }
    const std::vector<const AchievementInfo*>& records = getCategory(key);
    for (int i = 0; i < kLevelButtons; ++i) {
        GK::UIButton* button = m_levelButtons[i];
        if (button == nullptr) {
            continue;
        }
        // The former category's icon and a flash still fading are both removed, before the
        // visibility test, so that a button about to be hidden keeps neither.
        for (int tag : {kFlashTag, kIconTag}) {
            if (ge::GENode* old = button->getChildByTag(tag)) {
                old->removeFromParentAndCleanup(true);
            }
        }
        // A level the category does not have shows no button.
        const bool used = i < static_cast<int>(records.size());
        button->setVisible(used);
        if (!used) {
            continue;
        }
        ge::GESprite* icon = GK::createCoreSprite(records[i]->smallIcon);
        if (icon == nullptr) {
            continue;
        }
        icon->setScale(kIconScale);
        if (!Achievement::isGranted(*records[i])) {
            icon->setColor(kNotReachedTint);
        }
        button->addChild(icon, 0, kIconTag);
    }
}

// Accepts any position from 1 up. The records are counted from 0, so position 3 reads records[2],
// while the names "shineb3" and "b3" use the position itself.
void AchievementLayer::selLevel(const std::string& key, int position) {
    if (position < 1) {
        return;
    }
    const std::vector<const AchievementInfo*>& records = getCategory(key);
    if (position > static_cast<int>(records.size())) {
        // Nothing of another level may stay on show over a level the category does not have.
        for (GK::UILabelBase* label : {m_textLabel, m_rewardLabel, m_headerLabel}) {
            if (label != nullptr) {
                label->setText("");
            }
        }
        removeShine(m_levelShine);
        return;
    }
    const AchievementInfo& record = *records[static_cast<size_t>(position - 1)];
    if (m_textLabel != nullptr) {
        m_textLabel->setText(record.description);
    }
    removeShine(m_levelShine);
    if (GK::Object* holder = findInContent(GK::stringFormat("shineb%d", position).c_str())) {
        if (ge::GESprite* shine = makeShine(ACHIEVEMENT_SMALL_FRAME)) {
            holder->addChild(shine, kShineZ);
            m_levelShine = shine;
        }
    }
    if (GK::UIButton* button = getLevelButton(position)) {
        // Choosing the same level again within the quarter second of the fade would otherwise
        // stack a second flash under the same tag.
        if (ge::GENode* old = button->getChildByTag(kFlashTag)) {
            old->removeFromParentAndCleanup(true);
        }
        if (ge::GESprite* flash = GK::createCoreSprite(record.smallIcon)) {
            // Adding the picture's colours to what lies beneath lights the icon up instead of
            // covering it.
            flash->setBlendFunc(ge::geBlendFunc{GL_ONE, GL_ONE});
            flash->setScale(kIconScale);
            button->addChild(flash, 0, kFlashTag);
            // The flash takes itself off the button when its fade ends, so no field has to track
            // it.
            flash->runAction(ge::GESequence::createWithTwoActions(
                GK::Action::FadeOut::create(kFlashSeconds, 0.0f, 1.0f), GK::Action::Remove::createWithNode(flash)));
        }
    }
    if (m_rewardLabel != nullptr) {
        m_rewardLabel->setText(GK::stringFormat("%d", record.reward));
    }
    if (m_headerLabel != nullptr) {
        m_headerLabel->setText(record.name);
    }
}

AchievementScene::AchievementScene() : ScreenScene(kScreenFadeTransition, 1.0f) {
    // Made once, with the first screen; lives for the process so that its registration never dangles.
    static AchievementUIEvent* receiver = nullptr;
    if (receiver == nullptr) {
        receiver = new AchievementUIEvent();
        receiver->registerReceiver(AchievementUIEvent::kName);
    }
}

// Level events are offset by 10: id 13 chooses position 3 of the current category. Ids outside
// both ranges, such as 7 to 10, change nothing. The receiver outlives the screens, so the layer is
// looked up anew for each event and may be null.
bool AchievementUIEvent::onEvent(int, const GK::EventData& event) {
    AchievementLayer* layer = AchievementLayer::getCurrent();
    if (layer == nullptr) {
        return true;
    }
    const int id = event.eventId;
    if (id >= 1 && id <= AchievementLayer::kCategories) {
        const std::string key = std::to_string(id);
        layer->selCategory(key);
        layer->selLevel(key, layer->getOpeningPosition(key));
    } else if (id >= 11 && id <= 10 + AchievementLayer::kLevelButtons) {
        layer->selLevel(std::to_string(layer->getCurrentCategory()), id - 10);
    }
    return true;
}
