/*
 * Shows life as a horizontally scaled sprite and, for descriptions with a build progress, also a
 * progress strip and a row of unit pips. A successful init must come first: it finds the sprites
 * in the loaded tree and measures the pips. The setters then change scale and visibility of those
 * nodes, and pips are created as counts grow and hidden when not needed. The sprite and pip
 * pointers are borrowed from the tree that the root reference keeps alive.
 */
#include "world/BloodBar.h"

#include "FunctionPerformance.h"
#include "Log.h"
#include "ObjectMaker.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "System.h"
#include "app/GameSettings.h"
#include "nodes/GENode.h"
#include "nodes/GESprite.h"

#include <algorithm>

namespace {

// Lit pips use their index as tag and grey ones the index plus this, so place 3 holds tags 3 and
// 103. The two ranges stay apart only while indices are below 100.
constexpr int kGreyPipTag = 100;

// Null when the name is not found or belongs to an object that is not a sprite.
GK::Sprite* spriteChild(GK::Object* root, const char* name) {
    return dynamic_cast<GK::Sprite*>(root->findObjectByName(name, 1));
}

ge::GESprite* makePip(ImagePath picture, float x) {
    ge::GESprite* pip = GK::createCoreSprite(gameSettings().getImagePath(picture));
    if (pip != nullptr) {
        pip->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        pip->setPosition(x, 0.0f);
    }
    return pip;
}

} // namespace

BloodBar::~BloodBar() {
    ge::releaseSlot(m_root);
}

// A file that makes no object leaves an earlier bar untouched. Failures after that point leave the
// new tree held, and the destructor releases it.
bool BloodBar::init(const std::string& file, int maximum, int value) {
    int64_t stepStart = GK::sys_time_micros();
    GK::Object* root = GK::createObjectFromFile(file.c_str(), 1);
    if (root == nullptr) {
        return false;
    }
    GK::FunctionPerformance::logSection("Load_BloadBar_load_file", stepStart);
    ge::retainInto(m_root, root);
    // The pips of an earlier bar went with its tree.
    m_pips = nullptr;
    m_unitGroup = nullptr;
    m_farmerCount = 0;
    m_farmerMax = 0;
    m_slot = spriteChild(root, "slot");
    m_bar = spriteChild(root, "bar");
    m_buildProgress = spriteChild(root, "build_progress");
    GK::FunctionPerformance::logSection("Load_BloadBar_3findname", stepStart);
    if (m_slot == nullptr || m_bar == nullptr) {
        return false;
    }
    if (m_buildProgress != nullptr) {
        // Anchored at its left edge, so scaling makes the strip grow to the right.
        m_buildProgress->setAnchorPoint(ge::GEPoint(0.0f, 0.5f));
        // Made only to measure the pip's width; it is not added to the tree.
        ge::GESprite* sample = GK::createCoreSprite(gameSettings().getImagePath(BUILD_PRODUCE_FARMER_POINT));
        GK::FunctionPerformance::logSection("Load_BloadBar_load_plist_sprite", stepStart);
        if (sample == nullptr) {
            GK_LOG_ERROR("pip picture missing", "BloodBar.debug");
            return false;
        }
        m_unitGroup = root->findObjectByName("produce_farmer_cnt", 1);
        if (m_unitGroup == nullptr) {
            GK_LOG_ERROR("load group produce_farmer_cnt failed!", "BloodBar.debug");
            return false;
        }
        // Pips overlap by one point.
        m_pipStep = static_cast<int>(sample->getContentSize().width - 1.0f);
        m_pips = ge::GENode::create();
        m_pips->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
        m_unitGroup->addChild(m_pips);
    }
    m_max = maximum;
    // setValue has no upper limit, so the value is cut to the maximum here, and m_max must be set
    // before it because the scale divides by it.
    m_value = std::min(value, maximum);
    setValue(m_value);
    return true;
}

// Raising the maximum keeps the value and shortens the bar: 50 of 100 becomes 50 of 200, a scale
// of 0.25.
void BloodBar::setMax(int maximum) {
    m_max = maximum;
    setValue(std::min(m_value, maximum));
}

void BloodBar::setValue(int value) {
    m_value = std::max(value, 0);
    if (m_root == nullptr || m_bar == nullptr) {
        return;
    }
    // A bar without maximum shows empty instead of a division by zero.
    m_bar->setScaleX(m_max > 0 ? static_cast<float>(m_value) / static_cast<float>(m_max) : 0.0f);
    // Any value above 0 also brings back a bar that hide() had put away.
    if (m_value == 0) {
        m_root->setVisible(false);
    } else if (!m_root->isVisible()) {
        m_root->setVisible(true);
    }
}

void BloodBar::setPosition(float x, float y) {
    if (m_root != nullptr) {
        m_root->setPosition(x, y);
    }
}

float BloodBar::getPositionX() const {
    return m_root != nullptr ? m_root->getPositionX() : 0.0f;
}
float BloodBar::getPositionY() const {
    return m_root != nullptr ? m_root->getPositionY() : 0.0f;
}

// With a slot 61 wide and a step of 8, half is 30, so pip 0 stands at -30 and pip 3 at -6.
float BloodBar::pipX(int index) const {
    const int half = static_cast<int>(m_slot->getObjectSize().width * 0.5f);
    return static_cast<float>(index * m_pipStep - half);
}

void BloodBar::setFarmerCount(int count) {
    if (m_pips == nullptr) {
        return;
    }
    // Pips hidden by an earlier fall of the count still have their tags, so a new rise creates
    // only the missing ones.
    if (m_farmerCount < count) {
        for (int i = 0; i < count; ++i) {
            if (m_pips->getChildByTag(i) == nullptr) {
                if (ge::GESprite* pip = makePip(BUILD_PRODUCE_FARMER_POINT, pipX(i))) {
                    m_pips->addChild(pip, 0, i);
                }
            }
        }
    }
    m_farmerCount = count;
    // Lit pips are filled from 0 upward, so the first missing tag ends the row.
    for (int i = 0; i < m_farmerMax; ++i) {
        ge::GENode* lit = m_pips->getChildByTag(i);
        if (lit == nullptr) {
            break;
        }
        lit->setVisible(i < count);
    }
    // The grey pips take the opposite condition: with a count of 2 and a maximum of 5, places 0
    // and 1 are lit and 2 to 4 grey.
    for (int i = 0; i < m_farmerMax; ++i) {
        if (ge::GENode* grey = m_pips->getChildByTag(kGreyPipTag + i)) {
            grey->setVisible(i >= count);
        }
    }
}

// The maximum only rises; an equal or lower one is ignored, and only the new places get a grey
// pip.
void BloodBar::setFarmerMax(int maximum) {
    if (m_pips == nullptr || maximum <= m_farmerMax) {
        return;
    }
    for (int i = m_farmerMax; i < maximum; ++i) {
        if (ge::GESprite* pip = makePip(BUILD_PRODUCE_FARMER_GRAY_POINT, pipX(i))) {
            m_pips->addChild(pip, 0, kGreyPipTag + i);
        }
    }
    m_farmerMax = maximum;
    for (int i = 0; i < maximum; ++i) {
        if (ge::GENode* grey = m_pips->getChildByTag(kGreyPipTag + i)) {
            grey->setVisible(i >= m_farmerCount);
        }
    }
}

// Needed before each build, since setBuildProgress hides the strip when full but does not show it
// again.
void BloodBar::showBuildProgress() {
    if (m_buildProgress != nullptr) {
        m_buildProgress->setVisible(true);
        m_buildProgress->setScaleX(0.0f);
    }
}

void BloodBar::setBuildProgress(float ratio) {
    if (m_buildProgress == nullptr) {
        return;
    }
    if (ratio * 100.0f >= 100.0f) {
        m_buildProgress->setScaleX(1.0f);
        m_buildProgress->setVisible(false);
    } else {
        m_buildProgress->setScaleX(ratio);
    }
}

void BloodBar::show() {
    if (m_root != nullptr) {
        m_root->setVisible(true);
    }
}

void BloodBar::hide() {
    if (m_root != nullptr) {
        m_root->setVisible(false);
    }
}

bool BloodBar::isVisible() const {
    return m_root != nullptr && m_root->isVisible();
}
