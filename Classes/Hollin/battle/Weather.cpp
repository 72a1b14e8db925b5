/*
 * Reads a level's weather description and turns elapsed time into drifting clouds and thunder
 * effects. init fills the drift numbers and two lists, clouds and thunders; update advances one
 * timer shared by the clouds and one timer per thunder, and draws random numbers when a timer is
 * due. spawnCloud and strike then build an object and hand it to the current battlefield, keeping
 * no pointer to it. A cloud is taken down by the callback object at the end of its own action
 * sequence.
 */
#include "battle/Weather.h"

#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "RequiredValues.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "app/RandomHelper.h"
#include "battle/Battlefield.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kCloudChanceFloor = 51; // a draw of 51 .. 99 starts a cloud: 49 chances in 100
constexpr int kCloudZ = 1;

// A jitter of `range` values starting at -range / 2 (halving truncated toward zero); 0 and no draw for
// a range below 1.
float drawJitter(int range) {
    // Also keeps the modulo below from dividing by zero. A range of 5 gives -2 to 2; a range of 4
    // gives -2 to 1.
    if (range < 1) {
        return 0.0f;
    }
    return static_cast<float>(std::rand() % range) - static_cast<float>(range / 2);
}

} // namespace

void Weather::CloudOverCallBack::onCloudOver(ge::GENode* cloud) {
    if (cloud != nullptr) {
        cloud->removeFromParentAndCleanup(true);
    }
}

// The new object starts with one reference, held by this weather and given back in the destructor.
Weather::Weather() : m_callback(new CloudOverCallBack()) {
    m_callback->init();
}

Weather::~Weather() {
    // Drops this weather's own reference; a drift action that still holds the callback keeps it
    // alive.
    m_callback->release();
}

// The drift numbers keep their old values, which does no harm: with both lists empty, update has
// nothing to do.
void Weather::clear() {
    m_cloudFiles.clear();
    m_thunders.clear();
    m_cloudTimer = 0.0f;
}

bool Weather::init(const std::string& path) {
    RandomHelper::reseedFromClock();
    // Emptied before the file is opened, so a file that cannot be read leaves no weather of the
    // level before.
    clear();
    const GK::ObjectCD* file = GK::loadCDFile(path.c_str(), 1);
    if (file == nullptr) {
        GK_LOG_ERROR("weather file cannot be read: " + path, "game.battle");
        return false;
    }
    GK::RequiredValues root(*file, "init");
    root.get("src_x", m_srcX);
    root.get("src_y", m_srcY);
    root.get("dst_x", m_dstX);
    root.get("dst_y", m_dstY);
    root.get("random_rand_x", m_randomRandX);
    root.get("random_rand_y", m_randomRandY);
    root.get("duration_min", m_durationMin);
    root.get("duration_max", m_durationMax);
    root.get("spew_rate", m_spewRate);
    // Asked once after all nine reads, so a single test covers them all.
    if (!root.ok()) {
        return false;
    }
    for (const auto& child : file->children) {
        GK::RequiredValues keys(*child, "init");
        // A child of any other type is taken for a cloud and must have a "cloud" key.
        if (child->isType(kThunderType)) {
            Thunder thunder;
            keys.get("spew_rate", thunder.chance);
            keys.get("duration", thunder.interval);
            keys.get("file_name", thunder.file);
            if (!keys.ok()) {
                return false;
            }
            // A thunder that can never strike is left out of the list, but its keys must be
            // present all the same.
            if (thunder.chance > 0) {
                m_thunders.push_back(thunder);
            }
        } else {
            std::string cloud;
            if (!keys.get("cloud", cloud)) {
                return false;
            }
            m_cloudFiles.push_back(cloud);
        }
    }
    m_cloudTimer = 0.0f;
    return true;
}

void Weather::update(float dt) {
    if (!m_cloudFiles.empty()) {
        // The timer must pass the rate, not just reach it: with a rate of 3 and steps of 0.5 the
        // first draw comes at 3.5.
        m_cloudTimer += dt;
        // A failed draw keeps the timer, so every later update draws again.
        if (m_cloudTimer > m_spewRate && std::rand() % 100 >= kCloudChanceFloor) {
            spawnCloud();
            m_cloudTimer = 0.0f;
        }
    }
    for (Thunder& thunder : m_thunders) {
        thunder.timer += dt;
        if (thunder.timer < thunder.interval) {
            continue;
        }
        // Time beyond the interval is dropped, not carried into the next one.
        thunder.timer = 0.0f;
        // A chance of 30 strikes on draws 0 to 29. From 100 up no random number is drawn.
        if (thunder.chance >= 100 || std::rand() % 100 < thunder.chance) {
            strike(thunder);
        }
    }
}

void Weather::strike(const Thunder& thunder) {
    Battlefield* field = Battlefield::current();
    if (field == nullptr) {
        return;
    }
    GK::Object* effect = GK::createObjectFromFile(thunder.file.c_str(), 1);
    if (effect == nullptr) {
        return;
    }
    effect->applyAction();
    effect->collectTriggers();
    field->addChild(effect, effect->getZOrder());
}

// With 10 and 15 the range is 5 and the drift 10 to 14 seconds. With 10 and 10 the range falls
// back to 10 and the drift is 10 to 19.
float Weather::drawDriftTime() const {
    // Widened: the file's numbers may be anything, and their difference must not overflow.
    long long range = static_cast<long long>(m_durationMax) - m_durationMin;
    if (range < 1) {
        range = m_durationMin;
    }
    long long drift = m_durationMin;
    if (range >= 1) {
        drift += std::rand() % range;
    }
    // A negative minimum in the file could take the sum below zero, and a move needs a duration
    // that is not negative.
    return static_cast<float>(std::max(drift, 0LL));
}

void Weather::spawnCloud() {
    Battlefield* field = Battlefield::current();
    ge::GENode* sky = field != nullptr ? field->getLayer(Battlefield::kLayerSky) : nullptr;
    if (m_cloudFiles.empty() || sky == nullptr) {
        return;
    }
    // The empty list was turned away above; the modulo would divide by zero on it.
    const std::string& file = m_cloudFiles[static_cast<size_t>(std::rand()) % m_cloudFiles.size()];
    GK::Object* cloud = GK::createObjectFromFile(file.c_str(), 1);
    if (cloud == nullptr) {
        return;
    }
    const float jx = drawJitter(m_randomRandX);
    const float jy = drawJitter(m_randomRandY);
    cloud->setPosition(static_cast<float>(m_srcX) + jx, static_cast<float>(m_srcY) + jy);
    const float drift = drawDriftTime();
    // The same jitter at both ends shifts the whole path, so the clouds drift in parallel.
    const ge::GEPoint destination(static_cast<float>(m_dstX) + jx, static_cast<float>(m_dstY) + jy);
    cloud->runAction(ge::GESequence::createWithTwoActions(
        ge::GEMoveTo::create(drift, destination),
        ge::GECallFuncN::create(m_callback, callfuncN_selector(CloudOverCallBack::onCloudOver))));
    sky->addChild(cloud, kCloudZ);
}
