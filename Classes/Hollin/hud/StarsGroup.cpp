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
        GK_LOG_ERROR("The star picture " + star + " cannot be made", "StarsGroup");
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
        sprite->setPosition(ge::GEPoint(settings.star_offset_x[static_cast<size_t>(i)],
                                        settings.star_offset_y[static_cast<size_t>(i)]));
        batch->addChild(sprite);
    }
    addChild(batch);
    return true;
}
