/*
 * Runs an empty build site from order to finished building through messages the site sends to
 * itself. GOMSG_BUILD_START makes startConstruction put a clock on the field; the end of that
 * clock sends GOMSG_BUILD_DONE, and finishConstruction then drops the clock and either raises a
 * Build or gives the cost back. Both steps share m_clock: non-null means a construction is
 * running, so a second order is refused, and a done message without a clock does nothing. Times
 * and pointers travel in integer message parameters, so whatever a pointer names must stay alive
 * while the message is handled.
 */
#include "buildings/BuildBase.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "app/GameSettings.h"
#include "world/FieldStage.h"
#include "buildings/Build.h"
#include "buildings/BuildMgr.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kTag = "gamecfg.generic";

void logSiteError(const std::string& message, const char* function) {
    GK_LOG_ERROR_FOR(function, message, kTag);
}

} // namespace

// BuildCreateClock -----------------------------------------------------------------------------------

BuildCreateClock* BuildCreateClock::create(BuildBase* site, float seconds, const std::string& buildFile, int cost) {
    auto* clock = new BuildCreateClock();
    // The base layer is initialised before the clock's own init, which && skips when the layer
    // fails.
    return ge::finishCreate(clock, clock->ge::GELayer::init() && clock->init(site, seconds, buildFile, cost));
}

bool BuildCreateClock::init(BuildBase* site, float seconds, const std::string& buildFile, int cost) {
    if (site == nullptr) {
        return false;
    }
    m_siteId = site->getId();
    // Without its sweep the countdown would never end and the site would stay under construction.
    if (!SkillButton::init(seconds, kStencil, kPicture, kPicture) || getProgress() == nullptr) {
        return false;
    }
    const GameSettings& settings = gameSettings();
    setPosition(site->getPositionX() + settings.build_clock_offset_x,
                site->getPositionY() + settings.build_clock_offset_y);
    // Copied because the order is only guaranteed to live during the start message. File and cost
    // are set before startCooldown, as onCooldownEnd reads both.
    m_buildFile = buildFile;
    m_cost = cost;
    startCooldown();
    return true;
}

void BuildCreateClock::onCooldownEnd() {
    // The pointer leads into this clock, so the receiver must copy the string before it lets the
    // clock go.
    GameObj::sendMessageTo(m_siteId, m_siteId, GOMSG_BUILD_DONE, m_cost, reinterpret_cast<intptr_t>(&m_buildFile));
}

// BuildBase ------------------------------------------------------------------------------------------

BuildBase::BuildBase() = default;

BuildBase::~BuildBase() {
    // A site can go while its clock still runs, so both the manager's list entry and the clock
    // reference are given up here.
    BuildMgr::getInstance()->removeSite(this);
    dropClock();
}

Broadcast<Build*>& BuildBase::buildingRaised() {
    // Allocated once and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static auto* news = new Broadcast<Build*>();
    return *news;
}

Broadcast<const BuildOrder&>& BuildBase::constructionBegun() {
    static auto* news = new Broadcast<const BuildOrder&>();
    return *news;
}

bool BuildBase::loadDisplay(const std::string& path) {
    GK::Object* display = GK::createObjectFromFile(path.c_str(), 1);
    if (display == nullptr) {
        // Leaves before the view is touched, so a failed load keeps whatever picture was there.
        return false;
    }
    m_view.setNode(display);
    m_view.placeNode();
    display->applyAction();
    display->collectTriggers();
    return true;
}

ge::GENode* BuildBase::getNode() {
    return m_view.getNode();
}

bool BuildBase::isFree() const {
    const GK::Object* display = m_view.getNode();
    // Visibility doubles as the "occupied" mark: finishConstruction hides the picture when a
    // building stands. A site without a picture is never free.
    return display != nullptr && display->isVisible() && m_clock == nullptr;
}

int BuildBase::orderBuild(int siteId, float seconds, const BuildOrder& order) {
    int bits = 0;
    static_assert(sizeof(bits) == sizeof(seconds), "the build time travels as the bits of a float");
    // Copies the bit pattern instead of converting: 2.5f converted to int would arrive as 2, while
    // its bits come back as exactly 2.5f in onMessage.
    std::memcpy(&bits, &seconds, sizeof(bits));
    return GameObj::sendMessageTo(siteId, siteId, GOMSG_BUILD_START, bits, reinterpret_cast<intptr_t>(&order));
}

int BuildBase::onMessage(const GameObjMessage* message) {
    switch (message->msgId) {
    case GOMSG_SHOW_BASE:
        if (GK::Object* display = m_view.getNode()) {
            display->setVisible(true);
        }
        return 0;
    case GOMSG_BUILD_START: {
        float seconds = 0.0f;
        std::memcpy(&seconds, &message->p1, sizeof(seconds));
        return startConstruction(seconds, reinterpret_cast<const BuildOrder*>(message->p2));
    }
    case GOMSG_BUILD_DONE:
        finishConstruction(message->p1, reinterpret_cast<const std::string*>(message->p2));
        return 0;
    default:
        return 0;
    }
}

int BuildBase::startConstruction(float seconds, const BuildOrder* order) {
    if (m_clock != nullptr) {
        return 0;
    }
    if (order == nullptr) {
        logSiteError("Create build failed! (no order)", "onMessage");
        return 0;
    }
    // A time that is not a positive number stands for the default, as the build menu sends it.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        // The negated comparison also catches NaN, for which seconds > 0 is false; infinity passes
        // it and is caught by isfinite. So 0, -1, NaN and infinity all become 10 seconds.
        seconds = kDefaultBuildSeconds;
    }
    BuildCreateClock* clock = BuildCreateClock::create(this, seconds, order->buildFile, order->cost);
    FieldStage* field = FieldStage::current();
    if (clock == nullptr || field == nullptr) {
        logSiteError("Create build failed!", "onMessage");
        return 0;
    }
    // The site's own reference, matched by the release in dropClock; it keeps m_clock valid even
    // if the layer lets the clock go first.
    clock->retain();
    m_clock = clock;
    field->reorderObject(clock, true);
    // Published once m_clock is set, so a listener that asks the site already finds it busy.
    constructionBegun().publish(*order);
    return 1;
}

void BuildBase::dropClock() {
    if (m_clock == nullptr) {
        return;
    }
    BuildCreateClock* clock = m_clock;
    // Cleared before the layer is touched, so a nested dropClock returns at once and the reference
    // is released only once.
    m_clock = nullptr;
    if (FieldStage* field = FieldStage::current()) {
        field->removeFromLayer(clock, true);
    }
    clock->release();
}

void BuildBase::finishConstruction(int cost, const std::string* buildFile) {
    if (m_clock == nullptr) {
        return;
    }
    // The file lives in the clock, which may go with the layer: copied before the clock is let go.
    const std::string file = buildFile != nullptr ? *buildFile : std::string();
    // Dropped before the outcome is known, so no path below leaves the site stuck under
    // construction.
    dropClock();
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return;
    }
    auto* building = new Build();
    // An empty name skips init. The building has not been added to the field yet, so a plain
    // delete is enough.
    if (file.empty() || !building->init(file)) {
        delete building;
        // The player paid when ordering; a building that cannot be raised gives the money back.
        logSiteError(GK::stringFormat("Create build failed! %s", file.c_str()), "onMessage");
        BuildMgr::giveBackUnbuilt(cost);
        return;
    }
    field->addObject(building);
    // Only a producing building takes the site's number as its produce level; that number is -1
    // until setSiteNumber is called.
    if (building->isProduceBuild()) {
        building->setProduceLevel(m_siteNumber);
    }
    building->setPosition(getPositionX(), getPositionY());
    BuildMgr::getInstance()->addBuild(building);
    building->attachToBase(getId());
    building->invest(cost);
    building->setPopulation(building->getDefaultPopulation());
    if (GK::Object* display = m_view.getNode()) {
        display->setVisible(false);
    }
    // Comes last so that listeners see a building already placed, listed and tied to its site,
    // with the site's picture hidden.
    buildingRaised().publish(building);
}
