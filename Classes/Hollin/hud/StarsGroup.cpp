#include "hud/StarsGroup.h"

#include "Log.h"
#include "Sprite.h"
#include "app/GameSettings.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteBatchNode.h"

#include <algorithm>

namespace {

// Room for every star of a group, with the spare capacity the batch keeps anyway.
constexpr unsigned int kBatchCapacity = 29;

} // namespace

ge::GEPoint StarsGroup::arcPlace(int index, int count) {
    const GameSettings& settings = gameSettings();
    std::array<ge::GEPoint, kMaxStars> places;
    for (int i = 0; i < kMaxStars; ++i) {
        places[i] = ge::GEPoint(settings.star_offset_x[i], settings.star_offset_y[i]);
    }
    return arcPlace(index, count, places);
}

ge::GEPoint StarsGroup::arcPlace(int index, int count, const std::array<ge::GEPoint, kMaxStars>& places) {
    // A short row is centred on the arc: its stars stand at the middle places, or halfway between
    // two neighbouring places when the count is even.
    const float place = static_cast<float>(index) + static_cast<float>(kMaxStars - count) / 2.0f;
    const auto below = static_cast<size_t>(std::clamp(static_cast<int>(place), 0, kMaxStars - 1));
    const size_t above = std::min(below + 1, static_cast<size_t>(kMaxStars - 1));
    const float t = place - static_cast<float>(below);
    return ge::GEPoint(places[below].x + (places[above].x - places[below].x) * t,
                       places[below].y + (places[above].y - places[below].y) * t);
}

StarsGroup::StarsGroup(int count) : m_count(std::clamp(count, 0, kMaxStars)) {}

StarsGroup* StarsGroup::create(int count) {
    auto* group = new StarsGroup(count);
    return ge::finishCreate(group, group->init());
}

bool StarsGroup::init() {
    if (!ge::GENode::init()) {
        return false;
    }
    setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
    const GameSettings& settings = gameSettings();
    const std::string& star = settings.getImagePath(COMMON_STAR);
    // A first star only lends its texture to the batch; the batch draws the stars that follow.
    ge::GESprite* sample = GK::createCoreSprite(star);
    if (sample == nullptr || sample->getTexture() == nullptr) {
        GK_LOG_ERROR("The star picture " + star + " cannot be made", "game.hud");
        return false;
    }
    ge::GESpriteBatchNode* batch = ge::GESpriteBatchNode::createWithTexture(sample->getTexture(), kBatchCapacity);
    if (batch == nullptr) {
        return false;
    }
    batch->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
    for (int i = 0; i < m_count; ++i) {
        ge::GESprite* sprite = GK::createCoreSprite(star);
        if (sprite == nullptr) {
            return false;
        }
        sprite->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
        sprite->setPosition(arcPlace(i, m_count));
        batch->addChild(sprite);
    }
    addChild(batch);
    return true;
}
