/*
 * Reads the groups of one wave and plays that wave. The groups come from a compiled node, a text
 * node or a table row, and Campaign passes those of its nodes to Gate::preloadFarmer while
 * loading. Campaign::update then counts m_duration down, puts up the clocks on its first call,
 * hands the wave to the owner once the time is over, and from the next call on reports whether the
 * wave is finished. A CampaignClock runs beside it for the remaining time and removes itself at
 * the end.
 */
#include "script/Campaign.h"

#include "Csv.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "script/Gate.h"
#include "text/GEMenuItemSprite.h"
#include "units/Farmer.h"

#include <cmath>
#include <vector>

namespace {

// The leading decimal number of a table cell; 0 for an empty or non-numeric one.
int cellInt(const GK::CSV& table, size_t column, size_t row) {
    return GK::toInt(table.getCell(column, row));
}

} // namespace

// FarmerGroup ---------------------------------------------------------------------------------------

void FarmerGroup::readKeys(const GK::DescriptionReader& reader, bool required, bool* ok) {
    // Required keys of the text form stop the reading at the first one missing; the compiled form keeps
    // what is there.
    auto number = [&](const char* key, int* out, bool mandatory) {
        // The comma drops the result of getInt and yields true, so an absent optional key does not
        // stop the reading.
        if (*ok) {
            *ok = required && mandatory ? reader.requireInt(key, out) : (reader.getInt(key, out), true);
        }
    };
    auto text = [&](const char* key, std::string& out, bool mandatory) {
        if (*ok) {
            *ok = required && mandatory ? reader.requireString(key, out) : (reader.getString(key, out), true);
        }
    };
    number("farmer_count", &farmer_count, true);
    // A count below 1 ends the reading with *ok still true: such a group loads successfully with
    // nothing but its count read.
    if (!*ok || farmer_count < 1) {
        return;
    }
    text("farmer_file", farmer_file, true);
    number("attack_type", &attack_type, true);
    number("pos_x", &pos_x, true);
    number("pos_y", &pos_y, true);
    number("assemble_x", &assemble_x, true);
    number("assemble_y", &assemble_y, true);
    number("offset_x", &offset_x, false);
    number("offset_y", &offset_y, false);
    text("clock_stencil", clock_stencil, true);
    text("clock_normal", clock_normal, true);
    text("clock_click", clock_click, true);
    number("camp", &camp, false);
    if (*ok) {
        // Starting values for the two optional keys read next.
        attack_specify.clear();
        attack_enmity = 1;
    }
    text("attack_specify", attack_specify, false);
    number("attack_enmity", &attack_enmity, false);
}

bool FarmerGroup::loadTMD(const GK::TMD::Node& node) {
    bool ok = true;
    // With `required` false nothing can clear `ok`, so the result is true whatever the node holds.
    readKeys(plotNodeReader(node, "loadTMD"), false, &ok);
    return true;
}

bool FarmerGroup::load(const GK::ObjectCD& node) {
    bool ok = true;
    readKeys(GK::DescriptionReader(node, "load"), true, &ok);
    return ok;
}

void FarmerGroup::loadCSVRow(const GK::CSV& table, size_t row) {
    // The columns are fixed by position, 4 to 18, and must match the table. A cell "a" becomes the
    // file "farmer/a".
    farmer_file = "farmer/" + table.getCell(4, row);
    farmer_count = cellInt(table, 5, row);
    pos_x = cellInt(table, 6, row);
    pos_y = cellInt(table, 7, row);
    assemble_x = cellInt(table, 8, row);
    assemble_y = cellInt(table, 9, row);
    offset_x = cellInt(table, 10, row);
    offset_y = cellInt(table, 11, row);
    // An empty cell gives 0 here, whereas readKeys starts from 1.
    attack_enmity = cellInt(table, 12, row);
    attack_specify = table.getCell(13, row);
    attack_type = cellInt(table, 14, row);
    camp = cellInt(table, 15, row);
    // The table has the clock pictures in the order normal, click, stencil, unlike the order in
    // which readKeys asks for them.
    clock_normal = table.getCell(16, row);
    clock_click = table.getCell(17, row);
    clock_stencil = table.getCell(18, row);
}

// Campaign ------------------------------------------------------------------------------------------

bool Campaign::loadTMD(const GK::TMD::Node& node) {
    GK::DescriptionReader reader = plotNodeReader(node, "loadTMD");
    reader.getFloat("duration", &m_duration);
    reader.getBool("wait_all_kill", &m_waitAllKill);
    reader.getBool("camp_node", &m_campNode);
    for (const auto& child : node.getChildren()) {
        FarmerGroup group;
        group.loadTMD(*child);
        Gate::preloadFarmer(group);
        m_groups.push_back(group);
    }
    return true;
}

bool Campaign::load(const GK::ObjectCD& node) {
    GK::DescriptionReader reader(node, "load");
    // The text form cannot load without a duration, while the compiled form accepts its absence.
    if (!reader.requireFloat("duration", &m_duration)) {
        return false;
    }
    reader.getBool("wait_all_kill", &m_waitAllKill);
    for (const auto& child : node.children) {
        if (!child) {
            GK_LOG_ERROR(GK::stringFormat("Error Campaign node Config : [%s] [%d]", node.file.c_str(), node.line),
                         "game.plot");
            return false;
        }
        FarmerGroup group;
        group.load(*child);
        Gate::preloadFarmer(group);
        m_groups.push_back(group);
    }
    return true;
}

bool Campaign::isFinished() const {
    // The count is taken by camp, not by wave, so enemies left from an earlier wave also hold up a
    // campaign that waits.
    return !m_waitAllKill || Farmer::getCampCount(kCampEnemy) < 1;
}

bool Campaign::update(float dt) {
    // The time is taken off before the clocks are made, so they get what is left: 5 seconds and a
    // first step of 0.5 give clocks of 4.5.
    m_duration -= dt;
    if (m_firstRun) {
        showClocks();
        m_firstRun = false;
    }
    if (m_duration > 0.0f) {
        return false;
    }
    if (!m_queued) {
        if (getOwner() != nullptr) {
            getOwner()->queueWave(*this);
        }
        m_queued = true;
        // The finish is first tested on a later update. Tested at once, the enemy count could
        // still be 0 and a waiting campaign would end before its wave appeared.
        return false;
    }
    return isFinished();
}

void Campaign::showClocks() {
    FieldStage* field = FieldStage::current();
    ge::GENode* ground = field != nullptr ? field->getLayer(FieldStage::kLayerGround) : nullptr;
    if (ground == nullptr) {
        return;
    }
    // Groups that assemble close together would show their clocks on top of each other: a clock that
    // would cover one already up stands beside it instead.
    std::vector<CampaignClock*> shown;
    for (const FarmerGroup& group : m_groups) {
        // A group without a normal picture gets no clock, yet still belongs to the wave.
        if (group.clock_normal.empty()) {
            continue;
        }
        CampaignClock* clock = CampaignClock::create(group, m_duration);
        if (clock == nullptr) {
            continue;
        }
        const float width = clock->getItem() != nullptr ? clock->getItem()->getContentSize().width : 0.0f;
        // A clock that moved may now cover another one, so the clocks are gone through again until
        // none is hit. With width 40 and clocks at 100 and 140 on one height, a new one at 110
        // goes to 140 and then to 180.
        for (bool moved = width > 0.0f; moved;) {
            moved = false;
            for (CampaignClock* other : shown) {
                if (std::fabs(other->getPositionX() - clock->getPositionX()) < width &&
                    std::fabs(other->getPositionY() - clock->getPositionY()) < width) {
                    clock->setPositionX(other->getPositionX() + width);
                    moved = true;
                }
            }
        }
        ground->addChild(clock);
        shown.push_back(clock);
    }
}

// CampaignClock -------------------------------------------------------------------------------------

CampaignClock* CampaignClock::create(const FarmerGroup& group, float seconds) {
    auto* clock = new CampaignClock();
    // setup runs only after the layer's own init has succeeded.
    return ge::finishCreate(clock, clock->ge::GELayer::init() && clock->setup(group, seconds));
}

bool CampaignClock::setup(const FarmerGroup& group, float seconds) {
    m_group = group;
    SkillButton::init(seconds, group.clock_stencil, group.clock_normal, group.clock_click);
    setPosition(static_cast<float>(group.assemble_x), static_cast<float>(group.assemble_y));
    // The cooldown starts at once with the seconds left to the wave, so the clock runs out about
    // when the wave is due.
    startCooldown();
    return true;
}

void CampaignClock::onCooldownEnd() {
    // Leaving the parent may release the last reference, so nothing may use the clock after this
    // line.
    removeFromParentAndCleanup(true);
}
