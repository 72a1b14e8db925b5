/*
 * Turns a level's layout tree into objects on the current battlefield, one child entry after
 * another. init opens the tree and checks that a battlefield exists, loadEntry reads the shared
 * keys and picks a loader by type, and that loader reads its own keys, builds the object and hands
 * it over. A false from a loader travels straight back through loadEntry and ends init's loop. The
 * running site number is the one piece of state carried between entries, so the order of entries
 * in the file decides the numbers.
 */
#include "battle/BuildLayout.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "battle/Battlefield.h"
#include "world/SummonNeutralPoint.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "hud/ArcMenu.h"
#include "units/Farmer.h"

#include <cmath>
#include <memory>

namespace {

constexpr const char* kTag = "game.plot";

// Refuses NaN and the infinities as well as far positions; the limit itself, 100000 or -100000,
// still passes.
bool placeable(float value) {
    return std::isfinite(value) && std::fabs(value) <= BuildLayout::kMaxCoordinate;
}

// The four put_farmer keys, all required.
struct PutPoints {
    float x = 0.0f;
    float y = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;

    // Stops at the first key that fails, with the fields before it already filled, so a caller
    // must drop the whole struct on false.
    bool require(const GK::DescriptionReader& reader) {
        return reader.requireFloat("put_farmer_x", &x) && reader.requireFloat("put_farmer_y", &y) &&
               reader.requireFloat("put_farmer_target_x", &targetX) &&
               reader.requireFloat("put_farmer_target_y", &targetY);
    }
};

float readLife(const GK::DescriptionReader& reader) {
    // Starts at full life, which is what an entry gets when the reader stores nothing for the key.
    float life = 1.0f;
    reader.getFloat("life", &life);
    return life;
}

// A new build site with its picture, placed and numbered; null (logged) when the picture does not load.
std::unique_ptr<BuildBase> makeSite(const std::string& display, int number, float x, float y, const PutPoints& put,
                                    int type, const std::string& menu) {
    auto site = std::make_unique<BuildBase>();
    if (!site->loadDisplay(display)) {
        GK_LOG_ERROR(GK::stringFormat("load build base failed! %s", display.c_str()), kTag);
        return nullptr;
    }
    // The number is only used here, not advanced: the caller moves the counter on after a non-null
    // result, so a site whose picture fails to load uses up no number.
    site->setSiteNumber(number);
    site->setPosition(x, y);
    site->setPutPoint(put.x, put.y);
    site->setRallyPoint(ge::GEPoint(put.targetX, put.targetY));
    site->setLayoutType(type);
    site->setMenuFile(menu);
    // Built now so that the first touch on the site finds it in the cache.
    ArcMenu::getMenu(menu);
    return site;
}

// Puts the site on the field and on the manager's list; the field owns it from here.
void addSite(Battlefield* field, std::unique_ptr<BuildBase> site) {
    // The raw pointer is kept because two parties need it: the field, which takes ownership, and
    // the manager, whose list FieldIndex walks to find the site under a touch.
    BuildBase* placed = site.release();
    field->addObject(placed);
    BuildMgr::getInstance()->addSite(placed);
}

// The same handover for buildings, the stronghold included: the field owns the object and the
// manager lists it.
void addBuilding(Battlefield* field, std::unique_ptr<Build> building) {
    Build* placed = building.release();
    field->addObject(placed);
    BuildMgr::getInstance()->addBuild(placed);
}

} // namespace

int BuildLayout::lifeFromFraction(int lifeMax, float fraction) {
    // Compared before the cast: a fraction out of range (or not a number) would overflow the int.
    if (!(fraction > 0.0f) || lifeMax <= 0) {
        return 0;
    }
    // Multiplied as double because a float holds whole numbers exactly only up to 2^24. With a
    // maximum of 250, a fraction of 0.5 gives 125, 0.999 gives 249.75 and so 249, 1.5 is capped at
    // 250, and 0.003 gives 0.75, which truncates to 0.
    const double life = static_cast<double>(lifeMax) * static_cast<double>(fraction);
    return life >= lifeMax ? lifeMax : static_cast<int>(life);
}

bool BuildLayout::init(const std::string& path) {
    const GK::ObjectCD* layout = GK::loadCDFile(path.c_str(), 1);
    if (layout == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("init build layout failed! %s", path.c_str()), kTag);
        return false;
    }
    // Checked once here, before any entry is read: the loaders use Battlefield::current() without
    // testing it.
    if (Battlefield::current() == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("the layout %s has no battlefield to stand on", path.c_str()), kTag);
        return false;
    }
    for (const auto& entry : layout->children) {
        if (!loadEntry(*entry)) {
            return false;
        }
    }
    return true;
}

bool BuildLayout::loadEntry(const GK::ObjectCD& entry) {
    const GK::DescriptionReader reader(entry, "init");
    Common common;
    if (!reader.requireInt("type", &common.type) || !reader.requireFloat("pos_x", &common.x) ||
        !reader.requireFloat("pos_y", &common.y) || !reader.requireString("file", common.file)) {
        return false;
    }
    // Optional, unlike the four keys above, and used by loadSite alone; a site that stands under a
    // building takes its menu from base_menu instead.
    reader.getString("clickmenu", common.clickMenu);
    if (!placeable(common.x) || !placeable(common.y)) {
        reader.logError(GK::stringFormat("the position (%g, %g) of %s lies off any field", common.x, common.y,
                                         common.file.c_str()));
        return false;
    }
    switch (common.type) {
    case kSite:
    // Both site types are built the same way; the type is passed on to the site through
    // setLayoutType, so they can still be told apart there.
    case kSiteAlt:
        return loadSite(reader, common);
    case kStronghold:
        return loadStronghold(reader, common);
    case kBuilding:
        return loadBuilding(reader, common);
    case kUnit:
        return loadUnit(reader, common);
    case kDecoration:
        return loadDecoration(reader, common);
    case kTower:
        return loadTower(reader, common);
    case kSummonPoint:
        return loadSummonPoint(reader, common);
    default:
        GK_LOG_ERROR(GK::stringFormat("load build unknow type %s", common.file.c_str()), kTag);
        return false;
    }
}

bool BuildLayout::loadSite(const GK::DescriptionReader& reader, const Common& common) {
    PutPoints put;
    if (!put.require(reader)) {
        return false;
    }
    std::unique_ptr<BuildBase> site =
        makeSite(common.file, m_nextSiteNumber, common.x, common.y, put, common.type, common.clickMenu);
    if (!site) {
        return false;
    }
    ++m_nextSiteNumber;
    addSite(Battlefield::current(), std::move(site));
    return true;
}

bool BuildLayout::loadStronghold(const GK::DescriptionReader& reader, const Common& common) {
    auto stronghold = std::make_unique<Stronghold>();
    if (!stronghold->init(common.file)) {
        return false;
    }
    stronghold->setPosition(common.x, common.y);
    float x = 0.0f;
    float y = 0.0f;
    // The put point and the rally point are each optional here, but only as a pair: an x without
    // its y sets nothing.
    if (reader.getFloat("put_farmer_x", &x) && reader.getFloat("put_farmer_y", &y)) {
        stronghold->setPutPoint(x, y);
    }
    if (reader.getFloat("put_farmer_target_x", &x) && reader.getFloat("put_farmer_target_y", &y)) {
        stronghold->setRallyPoint(ge::GEPoint(x, y));
    }
    stronghold->setLife(lifeFromFraction(stronghold->getLifeMax(), readLife(reader)));
    stronghold->refreshDamageState(false);
    addBuilding(Battlefield::current(), std::move(stronghold));
    return true;
}

bool BuildLayout::loadBuilding(const GK::DescriptionReader& reader, const Common& common) {
    const float life = readLife(reader);
    PutPoints put;
    if (!put.require(reader)) {
        return false;
    }
    // Every key is read before anything is made: a missing one leaves nothing behind.
    std::string baseFile;
    std::string baseMenu;
    // The presence of build_base decides whether a site is made under the building, and only then
    // does base_menu become required.
    const bool withSite = reader.getString("build_base", baseFile);
    if (withSite && !reader.requireString("base_menu", baseMenu)) {
        return false;
    }
    auto building = std::make_unique<Build>();
    if (!building->init(common.file)) {
        return false;
    }
    // A producing building takes a number even when no site comes with it, so numbers are shared
    // between sites and such buildings.
    if (building->isProduceBuild()) {
        building->setProduceLevel(m_nextSiteNumber++);
    }
    // Starts out attached to no site; the real id replaces the -1 below once a site has been made.
    building->attachToBase(-1);
    building->setValue(0);
    building->setPosition(common.x, common.y);
    building->setPutPoint(put.x, put.y);
    building->setRallyPoint(ge::GEPoint(put.targetX, put.targetY));
    building->setPopulation(building->getDefaultPopulation());
    Battlefield* field = Battlefield::current();
    if (withSite) {
        // The site gets the building's own position and put points, so it stands exactly where the
        // building does.
        std::unique_ptr<BuildBase> site =
            makeSite(baseFile, m_nextSiteNumber, common.x, common.y, put, common.type, baseMenu);
        if (!site) {
            return false;
        }
        ++m_nextSiteNumber;
        // Building and site end up with the same number. If the counter stands at 3, the building
        // first takes 3, the site gets 4, the building is changed to 4, and the next number is 5.
        if (building->isProduceBuild()) {
            building->setProduceLevel(site->getSiteNumber());
        }
        // The site waits under the building and shows when the building falls.
        site->getDisplay()->setVisible(false);
        // Read before the move: addSite takes the pointer over and leaves `site` null.
        const int siteId = site->getId();
        addSite(field, std::move(site));
        building->attachToBase(siteId);
    }
    // Last: a life of 0 makes the building fall at once, which shows its site.
    building->setLife(lifeFromFraction(building->getLifeMax(), life));
    building->refreshDamageState(false);
    addBuilding(field, std::move(building));
    return true;
}

bool BuildLayout::loadUnit(const GK::DescriptionReader& reader, const Common& common) {
    int camp = kCampPlayer;
    if (!reader.requireInt("camp", &camp)) {
        return false;
    }
    // Checked before spawning, so an unknown camp puts no unit on the field.
    if (camp != kCampPlayer && camp != kCampEnemy && camp != kCampNeutral) {
        reader.logError(GK::stringFormat("the camp %d of %s is none of 0, 1 and 2", camp, common.file.c_str()));
        return false;
    }
    const float life = readLife(reader);
    // Unlike the other loaders, this one gets back an id and not an object, so the unit has to be
    // looked up again before its life can be scaled.
    const int id = Battlefield::current()->spawnUnit(common.file, camp, common.x, common.y, -1, -1);
    if (auto* unit = GameObjManager::getInstance()->findFarmer(id)) {
        unit->setLife(lifeFromFraction(unit->getLifeMax(), life));
    }
    return true;
}

bool BuildLayout::loadDecoration(const GK::DescriptionReader& reader, const Common& common) {
    int zOrder = 0;
    if (!reader.requireInt("z_order", &zOrder)) {
        return false;
    }
    GK::Object* decoration = GK::createObjectFromFile(common.file.c_str(), 1);
    if (decoration == nullptr) {
        reader.logError("the decoration " + common.file + " cannot be made");
        return false;
    }
    decoration->applyAction();
    decoration->setPosition(common.x, common.y);
    // Only zero or non-zero matters: 0 passes true, while 5 and -1 both pass false.
    Battlefield::current()->reorderObject(decoration, zOrder == 0);
    return true;
}

bool BuildLayout::loadTower(const GK::DescriptionReader& reader, const Common& common) {
    const float life = readLife(reader);
    auto tower = std::make_unique<Trap>();
    if (!tower->loadFile(common.file)) {
        GK_LOG_ERROR(GK::stringFormat("trap load failed! %s", common.file.c_str()), kTag);
        return false;
    }
    tower->setPosition(common.x, common.y);
    tower->setActive(true);
    tower->setLife(lifeFromFraction(tower->getLifeMax(), life));
    // A tower goes to the field alone; it is not handed to BuildMgr here as sites and buildings
    // are.
    Battlefield::current()->addObject(tower.release());
    return true;
}

bool BuildLayout::loadSummonPoint(const GK::DescriptionReader& reader, const Common& common) {
    int radius = 0;
    int delay = 0;
    int chance = 0;
    if (!reader.requireInt("radius", &radius) || !reader.requireInt("delay", &delay) ||
        !reader.requireInt("random", &chance)) {
        return false;
    }
    // The casts below drop the fraction, so 12.7 becomes 12 and -12.7 becomes -12. They cannot
    // overflow, because loadEntry has already refused positions beyond 100000.
    SummonNeutralPoint point;
    // A radius below 1 leaves no spread to place a unit in: the point is refused (logged by init).
    if (!point.init(common.file, static_cast<int>(common.x), static_cast<int>(common.y), radius,
                    static_cast<float>(delay), chance)) {
        reader.logError(GK::stringFormat("the summon point of %s is refused", common.file.c_str()));
        return false;
    }
    Battlefield::current()->addSummonPoint(point);
    return true;
}
