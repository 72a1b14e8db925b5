/*
 * Builds the row once and afterwards only switches visibility: init hangs the hidden pieces on the
 * background, and setValue shows the leading ones.
 */
#include "hud/LabelPrograss.h"

#include "Sprite.h"
#include "nodes/GESprite.h"

#include <algorithm>

LabelPrograss* LabelPrograss::create(const std::string& background, const std::string& segment) {
    auto* label = new LabelPrograss();
    return ge::finishCreate(label, label->ge::GENode::init() && label->init(background, segment));
}

bool LabelPrograss::init(const std::string& background, const std::string& segment) {
    m_backgroundName = background;
    m_segmentName = segment;
    setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    m_background = GK::createCoreSprite(background);
    if (m_background == nullptr) {
        m_background = GK::createCoreSprite("");
    }
    m_background->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    m_background->setPosition(0.0f, 0.0f);
    addChild(m_background);
    for (int i = 0; i < kMaxSegments; ++i) {
        ge::GESprite* piece = GK::createCoreSprite(segment);
        // A piece that cannot be made leaves its slot null, which setValue passes over; getSegment
        // returns that null to its caller.
        if (piece == nullptr) {
            continue;
        }
        piece->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        // Pieces touch without a gap: at a width of 20, the piece of index 3 starts at x 60.
        piece->setPosition(static_cast<float>(i) * piece->getContentSize().width, 0.0f);
        piece->setVisible(false);
        m_background->addChild(piece);
        m_segments[i] = piece;
    }
    return true;
}

void LabelPrograss::setValue(int value) {
    // 12 becomes 10 and -3 becomes 0; a value of 4 shows indices 0 to 3.
    m_value = std::max(0, std::min(value, kMaxSegments));
    for (int i = 0; i < kMaxSegments; ++i) {
        if (m_segments[i] != nullptr) {
            m_segments[i]->setVisible(i < m_value);
        }
    }
}
