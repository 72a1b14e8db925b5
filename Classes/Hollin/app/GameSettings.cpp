/*
 * Turns the parsed root object of the configuration into the fields of one shared settings object.
 * The load works in stages: two level limits, optional values, menu rectangles, a long batch of
 * required values, the font and colour children, image paths, and last the server addresses. A
 * stage that fails ends the load with a reason in `failure`, and nothing done before it is rolled
 * back, neither fields nor registered fonts and colours. So the settings count as complete only
 * after a true result.
 */
#include "app/GameSettings.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"
#include "app/Color.h"
#include "app/FontRegistry.h"

#include <climits>
#include <cstdio>

namespace {

// Position matters here: entry i is both the key looked up for ImagePath value i and the slot its
// path is stored in. A name inserted or moved must change place in the enum too, or screens would
// get each other's images. The array's size comes from the enum, so a name missing here still
// compiles and leaves a null pointer at the end.
const char* const kImagePathKeys[kImagePathCount] = {
    "ACHIEVEMENT_PROGRESS",
    "ACHIEVEMENT_SMALL_FRAME",
    "ACHIEVEMENT_MINIBASE_FRAME",
    "GUARDTOWER_SLOT",
    "GUARDTOWER_SELECT",
    "GUARDTOWER_BUTTON_STENCIL",
    "HEROPAY_HERONORMAL_BASE",
    "ARCMENU_PRODUCE_FARMER_POINT_BASE",
    "ARCMENU_PRODUCE_FARMER_POINT",
    "BATTLEFIELD_BLUE_BALL",
    "BATTLEFIELD_HERO_UI_LIFE",
    "BATTLEFIELD_HERO_UI_EXPERIENCE",
    "BATTLEFIELD_HERO_HEAD_CD",
    "BATTLEFIELD_STRONGHOLD_UI_LIFE",
    "BUILD_PRODUCE_FARMER_POINT",
    "BUILD_PRODUCE_FARMER_GRAY_POINT",
    "COMMON_HOOK",
    "COMMON_LOCK",
    "COMMON_BUY_XUNWEN",
    "COMMON_STAR",
    "COMMON_SKILL_STAR",
};

// The lowest int is returned unchanged, because subtracting 1 from it would overflow, which is
// undefined for signed numbers. 30 gives 29, and 0 gives -1.
int minusOne(int value) {
    return value == INT_MIN ? value : value - 1;
}

// Registers one "TTFont" or "label_color" child; other types are skipped.
bool registerChild(const GK::ObjectCD& child, std::string& failure) {
    // A fresh reader for each child keeps its result apart from that of the root and of the other
    // children.
    GK::RequiredValues values(child, "onInit");
    if (child.isType("TTFont")) {
        std::string defName;
        std::string fontTtf;
        std::string fontName;
        // The && chain stops at the first value that cannot be read, so a font is registered with
        // all three texts or not at all.
        if (values.get("def_name", defName) && values.get("font_ttf", fontTtf) && values.get("font_name", fontName)) {
            FontRegistry::getInstance()->registerFont(defName, fontTtf, fontName);
        }
    } else if (child.isType("label_color")) {
        std::string type;
        int r = 0;
        int g = 0;
        int b = 0;
        if (values.get("type", type) && values.get("r", r) && values.get("g", g) && values.get("b", b)) {
            Color::getInstance()->setColor(type, Color::pack(r, g, b));
        }
    }
    // `failure` is assigned on success and for skipped types as well, so a caller has to go by the
    // returned bool and not by whether the text changed.
    failure = values.describeFailure();
    return values.ok();
}

// The numbered keys "build_menu_keep_out_%d" from 1 up to the first missing one; false, with `failure`,
// for a value that is not four numbers with a width and height above 0.
bool readKeepOut(const GK::ObjectCD& root, std::vector<GameSettings::ScreenRect>& rects, std::string& failure) {
    // Emptied first, so that a second load replaces the rectangles instead of adding to them. On a
    // bad value the rectangles accepted before it stay in the list.
    rects.clear();
    for (int i = 1;; ++i) {
        const std::string key = "build_menu_keep_out_" + std::to_string(i);
        std::string value;
        // The numbering must have no gaps: with keys 1, 2 and 4 the loop ends at 3 and key 4 is
        // not read. With no key 1 the list stays empty, which is a success.
        if (!root.getString(key.c_str(), value)) {
            return true;
        }
        GameSettings::ScreenRect rect;
        char tail = 0;
        // The closing %c catches leftovers: "10,20,100,40" converts 4 items and passes, while
        // "10,20,100,40;" converts 5 and "10,20,100" only 3, and both are refused. The sizes are
        // tested as !(x > 0) so that a NaN, for which every comparison is false, is refused along
        // with zero and negative numbers.
        if (std::sscanf(value.c_str(), "%f,%f,%f,%f%c", &rect.x, &rect.y, &rect.width, &rect.height, &tail) != 4 ||
            !(rect.width > 0.0f) || !(rect.height > 0.0f)) {
            failure = GK::stringFormat("%s in %s is \"%s\", not x,y,width,height", key.c_str(), root.file.c_str(),
                                       value.c_str());
            GK_LOG_ERROR(failure, "debug.GameCfg");
            return false;
        }
        rects.push_back(rect);
    }
}

} // namespace

// The object is built on the first call and lives until the program ends; callers share it by
// reference, so a load is visible to all of them at once.
GameSettings& gameSettings() {
    static GameSettings settings;
    return settings;
}

// Values outside the enum's entries, kImagePathCount included, give an empty text instead of a
// read past the table.
const char* imagePathKey(ImagePath path) {
    return path >= 0 && path < kImagePathCount ? kImagePathKeys[path] : "";
}

bool GameSettings::load(const GK::ObjectCD& root, std::string& failure) {
    GK::RequiredValues values(root, "onInit");
    // If only the second key is missing, the load ends before the subtraction below, and
    // max_finished_gate keeps the file's number as it stands.
    if (!values.get("max_finished_gate", max_finished_gate) ||
        !values.get("max_finished_sub_gate", max_finished_sub_gate)) {
        failure = values.describeFailure();
        return false;
    }
    max_finished_gate = minusOne(max_finished_gate);
    max_finished_sub_gate = minusOne(max_finished_sub_gate);

    // These are read from the root directly and not through `values`, so a missing one does not
    // count as a failure.
    root.getInt("dialog_font_size", &dialog_font_size);
    root.getInt("interface0_font_size", &interface0_font_size);
    root.getInt("interface1_font_size", &interface1_font_size);
    root.getString("video_share_facebook_id", video_share_facebook_id);
    root.getString("video_share_store_link", video_share_store_link);
    root.getString("video_share_short_link", video_share_short_link);
    root.getString("video_share_tags", video_share_tags);
    if (!readKeepOut(root, build_menu_keep_out, failure)) {
        return false;
    }

    // The results of this batch are not looked at one by one; the single ok() test after it
    // decides for all of them. A new required key belongs before that test.
    values.get("min_damage", min_damage);
    values.get("spew_blood_probability", spew_blood_probability);
    values.get("blood_exploded_damage", blood_exploded_damage);
    values.get("icon_label_offset_x", icon_label_offset_x);
    values.get("icon_label_offset_y", icon_label_offset_y);
    values.get("vote_duration", vote_duration);
    values.get("vote_reward", vote_reward);
    values.get("appstore_appid", appstore_appid);
    values.get("skill_button_star_offset_x", skill_button_star_offset_x);
    values.get("skill_button_star_offset_y", skill_button_star_offset_y);
    values.get("upgrade_population_label_offset_x", upgrade_population_label_offset_x);
    values.get("upgrade_population_label_offset_y", upgrade_population_label_offset_y);
    values.get("icon_label_font", icon_label_font);
    values.get("icon_label_char_width", icon_label_char_width);
    values.get("icon_label_char_height", icon_label_char_height);
    values.get("cabinet_icon_offset_x", cabinet_icon_offset_x);
    values.get("cabinet_icon_offset_y", cabinet_icon_offset_y);
    values.get("cabinet_icon_width", cabinet_icon_width);
    values.get("build_menu_label_font", build_menu_label_font);
    values.get("build_menu_label_char_width", build_menu_label_char_width);
    values.get("build_menu_label_char_height", build_menu_label_char_height);
    values.get("build_menu_label_offset_x", build_menu_label_offset_x);
    values.get("build_menu_label_offset_y", build_menu_label_offset_y);
    values.get("build_clock_offset_x", build_clock_offset_x);
    values.get("build_clock_offset_y", build_clock_offset_y);
    values.get("tips_cold_time_build_be_attacked", tips_cold_time_build_be_attacked);
    values.get("tips_cold_time_gold_not_enough", tips_cold_time_gold_not_enough);
    values.get("tips_cold_time_protected_be_attacked", tips_cold_time_protected_be_attacked);
    values.get("tips_cold_time_stone_not_enough", tips_cold_time_stone_not_enough);
    values.get("difficult_blood_factory_easy", difficult_blood_factory_easy);
    values.get("difficult_blood_factory_normal", difficult_blood_factory_normal);
    values.get("difficult_blood_factory_hard", difficult_blood_factory_hard);
    // Keys count from 1 and the arrays from 0: i = 0 reads "star_1_offset_x" and i = 4 reads
    // "star_5_offset_x".
    for (size_t i = 0; i < star_offset_x.size(); ++i) {
        const int star = static_cast<int>(i) + 1;
        values.get(GK::stringFormat("star_%d_offset_x", star), star_offset_x[i]);
        values.get(GK::stringFormat("star_%d_offset_y", star), star_offset_y[i]);
    }
    values.get("gate_reward_crystal_radio_is_valid", gate_reward_crystal_ratio_is_valid);
    values.get("gate_reward_crystal_radio", gate_reward_crystal_ratio);
    values.get("share_rewards", share_rewards);
    values.get("share_reward_times_per_day", share_reward_times_per_day);
    values.get("free_reset_card_times_per_day", free_reset_card_times_per_day);
    values.get("attr_font_size", attr_font_size);
    values.get("attr_space", attr_space);
    values.get("extend_enmity", extend_enmity);
    values.get("score_sound_effect", score_sound_effect);
    values.get("locate_tower_effect", locate_tower_effect);
    values.get("hero_relive_cost_crystals", hero_relive_cost_crystals);
    values.get("crystals_convert2_money_src", crystals_convert2_money_src);
    values.get("crystals_convert2_money_target", crystals_convert2_money_target);
    values.get("crystals_convert2_redstone_src", crystals_convert2_redstone_src);
    values.get("crystals_convert2_redstone_target", crystals_convert2_redstone_target);
    values.get("duration_refresh_crystals", duration_refresh_crystals);
    values.get("refresh_cards_cost_crystals", refresh_cards_cost_crystals);
    // Same shift as for the stars: index 0 takes "open_card_need_crystals_1" and index 9 takes
    // "open_card_need_crystals_10".
    for (size_t i = 0; i < open_card_need_crystals.size(); ++i) {
        values.get(GK::stringFormat("open_card_need_crystals_%d", static_cast<int>(i) + 1), open_card_need_crystals[i]);
    }
    values.get("rascally_ratio", rascally_ratio);
    values.get("rascally_count", rascally_count);
    if (!values.ok()) {
        failure = values.describeFailure();
        return false;
    }

    // Fonts and colours go into their process-wide registries only once the batch above is
    // complete. A failing child ends the load, but the children before it stay registered.
    for (const auto& child : root.children) {
        if (!registerChild(*child, failure)) {
            return false;
        }
    }

    for (int i = 0; i < kImagePathCount; ++i) {
        // Read into a local first, so an empty path never replaces the stored one. If entry 5
        // fails, entries 0 to 4 already hold their new paths.
        std::string path;
        if (!values.get(kImagePathKeys[i], path)) {
            failure = values.describeFailure();
            return false;
        }
        if (path.empty()) {
            GK_LOG_ERROR(GK::stringFormat("Invalid param %s in %s", kImagePathKeys[i], path.c_str()), "debug.GameCfg");
            failure =
                GK::stringFormat("Invalid param %s: empty image path in %s", kImagePathKeys[i], root.file.c_str());
            return false;
        }
        image_paths[static_cast<size_t>(i)] = path;
    }

    // The || chain stops at the first key that fails, so the addresses after it keep their former
    // values.
    if (!values.get("server_address", server_address) || !values.get("server_port", server_port) ||
        !values.get("vivuru_ip", vivuru_ip) || !values.get("loginserver_ip", loginserver_ip)) {
        failure = values.describeFailure();
        return false;
    }
    return true;
}
