/*
 * Fills a LevelKeys from a parsed level file and holds the run's single NextLevelInfo. The
 * required keys are read through tables that pair a key with the address of its member, texts
 * first, then numbers, and the first failure ends the read. The optional keys come last and cannot
 * fail it.
 */
#include "world/LevelSettings.h"

#include "DescriptionReader.h"
#include "ObjectCD.h"

// Built on the first call and the same object ever after, so what one level writes is still there
// for the next.
NextLevelInfo& NextLevelInfo::instance() {
    static NextLevelInfo info;
    return info;
}

bool LevelKeys::read(const GK::ObjectCD& level) {
    const GK::DescriptionReader reader(level, "loadLevel");
    const struct {
        const char* key;
        std::string* out;
    } paths[] = {
        {"name", &name},       {"background", &background}, {"sky_scene", &skyScene}, {"scene", &scene},
        {"gate", &gate},       {"layout", &layout},         {"block", &block},        {"next", &next},
        {"weather", &weather},
    };
    // A failure leaves the object partly filled: without "gate", the name, background, sky_scene
    // and scene are already stored, while the layout and the numbers keep their former values. Use
    // the contents only after true.
    for (const auto& entry : paths) {
        if (!reader.requireString(entry.key, *entry.out)) {
            return false;
        }
    }
    LevelSettings& s = settings;
    const struct {
        const char* key;
        float* out;
    } floats[] = {
        {"next_map_x", &nextMapX}, {"next_map_y", &nextMapY}, {"hero_pos_x", &s.heroPosX}, {"hero_pos_y", &s.heroPosY}};
    for (const auto& entry : floats) {
        if (!reader.requireFloat(entry.key, entry.out)) {
            return false;
        }
    }
    const struct {
        const char* key;
        int* out;
    } ints[] = {
        {"gold_grow_unit", &s.goldGrowUnit},
        {"gold_grow_delay", &s.goldGrowDelay},
        {"red_stone_grow_unit", &s.redStoneGrowUnit},
        {"red_stone_grow_delay", &s.redStoneGrowDelay},
        {"level_total_hero_score", &s.levelTotalHeroScore},
        {"level_total_farmer_score", &s.levelTotalFarmerScore},
        {"level_total_tower_score", &s.levelTotalTowerScore},
        {"hero_dead_score", &s.heroDeadScore},
        {"farmer_dead_score", &s.farmerDeadScore},
        {"tower_dead_score", &s.towerDeadScore},
        {"enemy_score", &s.enemyScore},
        {"star_level_5", &s.starLevel5},
        {"star_level_4", &s.starLevel4},
        {"star_level_3", &s.starLevel3},
        {"star_level_2", &s.starLevel2},
    };
    for (const auto& entry : ints) {
        if (!reader.requireInt(entry.key, entry.out)) {
            return false;
        }
    }
    if (!reader.requireFloat("get_gold_count_factory", &s.getGoldCountFactory) ||
        !reader.requireFloat("get_gold_speed_factory", &s.getGoldSpeedFactory)) {
        return false;
    }
    // Reset first, so that an object read a second time does not start from the previous level's
    // optional values. neutralMax is not touched here.
    s.lootCrystalsRatio = 0;
    s.lootCrystalsMin = 0;
    s.lootCrystalsMax = 0;
    s.hideUi = false;
    s.unallowOperate = false;
    s.arenaModel = false;
    // The results are ignored on purpose: these keys may be absent.
    reader.getInt("loot_crystals_ratio", &s.lootCrystalsRatio);
    reader.getInt("loot_crystals_min", &s.lootCrystalsMin);
    reader.getInt("loot_crystals_max", &s.lootCrystalsMax);
    reader.getBool("hide_ui", &s.hideUi);
    reader.getBool("unallow_operate", &s.unallowOperate);
    reader.getBool("arena_model", &s.arenaModel);
    return true;
}
