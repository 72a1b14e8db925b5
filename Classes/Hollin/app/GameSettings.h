#pragma once
// GameSettings: the game's settings, one field per key of "cfg/game.cfg" and named like it (but for the
// crystal-reward ratio, whose keys say "radio"), read once by Game::onInit and fixed afterwards. gameSettings() is the process-wide instance; fields keep
// their built-in values until the file is read.

#include <array>
#include <string>
#include <vector>

namespace GK {
class ObjectCD;
} // namespace GK

// The 21 image paths of the configuration, in the order they are read.
enum ImagePath {
    ACHIEVEMENT_PROGRESS,
    ACHIEVEMENT_SMALL_FRAME,
    ACHIEVEMENT_MINIBASE_FRAME,
    GUARDTOWER_SLOT,
    GUARDTOWER_SELECT,
    GUARDTOWER_BUTTON_STENCIL,
    HEROPAY_HERONORMAL_BASE,
    ARCMENU_PRODUCE_FARMER_POINT_BASE,
    ARCMENU_PRODUCE_FARMER_POINT,
    BATTLEFIELD_BLUE_BALL,
    BATTLEFIELD_HERO_UI_LIFE,
    BATTLEFIELD_HERO_UI_EXPERIENCE,
    BATTLEFIELD_HERO_HEAD_CD,
    BATTLEFIELD_STRONGHOLD_UI_LIFE,
    BUILD_PRODUCE_FARMER_POINT,
    BUILD_PRODUCE_FARMER_GRAY_POINT,
    COMMON_HOOK,
    COMMON_LOCK,
    COMMON_BUY_XUNWEN,
    COMMON_STAR,
    COMMON_SKILL_STAR,
    kImagePathCount
};

struct GameSettings {
    // Stored minus 1; nothing reads them.
    int max_finished_gate = 0;
    int max_finished_sub_gate = 0;

    // Battle and units.
    int min_damage = 0;
    int spew_blood_probability = 0;
    int blood_exploded_damage = 0;
    float difficult_blood_factory_easy = 0.0f;
    float difficult_blood_factory_normal = 0.0f;
    float difficult_blood_factory_hard = 0.0f;
    float extend_enmity = 0.0f;
    std::string score_sound_effect;
    std::string locate_tower_effect;
    float tips_cold_time_build_be_attacked = 0.0f;
    float tips_cold_time_gold_not_enough = 0.0f;
    float tips_cold_time_protected_be_attacked = 0.0f;
    float tips_cold_time_stone_not_enough = 0.0f;

    // Heads-up display and screen layout (design points); the three font sizes are optional.
    int dialog_font_size = 20;
    int interface0_font_size = 16;
    int interface1_font_size = 15;
    float icon_label_offset_x = 0.0f;
    float icon_label_offset_y = 0.0f;
    std::string icon_label_font;
    int icon_label_char_width = 0;
    int icon_label_char_height = 0;
    float skill_button_star_offset_x = 0.0f;
    float skill_button_star_offset_y = 0.0f;
    float upgrade_population_label_offset_x = 0.0f;
    float upgrade_population_label_offset_y = 0.0f;
    float cabinet_icon_offset_x = 0.0f;
    float cabinet_icon_offset_y = 0.0f;
    float cabinet_icon_width = 0.0f;
    std::string build_menu_label_font;
    int build_menu_label_char_width = 0;
    int build_menu_label_char_height = 0;
    int build_menu_label_offset_x = 0;
    int build_menu_label_offset_y = 0;
    float build_clock_offset_x = 0.0f;
    float build_clock_offset_y = 0.0f;
    // The parts of the battle screen an open radial build menu keeps clear of (its heads-up bars):
    // "build_menu_keep_out_%d" = "x,y,width,height" in design points, y up from the bottom, for %d from
    // 1 up to the first missing key. Optional.
    struct ScreenRect {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    };
    std::vector<ScreenRect> build_menu_keep_out;
    // "star_%d_offset_x" / "_y", %d from 1 to 5, at index %d - 1.
    std::array<float, 5> star_offset_x{};
    std::array<float, 5> star_offset_y{};
    int attr_font_size = 0;
    int attr_space = 0;

    // Economy, rewards and store.
    int vote_duration = 0;
    int vote_reward = 0;
    std::string appstore_appid;
    // Keys "gate_reward_crystal_radio_is_valid" and "gate_reward_crystal_radio": whether a level's crystal
    // reward is multiplied by the ratio, and the ratio.
    bool gate_reward_crystal_ratio_is_valid = false;
    float gate_reward_crystal_ratio = 0.0f;
    int share_rewards = 0;
    int share_reward_times_per_day = 0;
    int free_reset_card_times_per_day = 0;
    int hero_relive_cost_crystals = 0;
    int crystals_convert2_money_src = 0;
    int crystals_convert2_money_target = 0;
    int crystals_convert2_redstone_src = 0;
    int crystals_convert2_redstone_target = 0;
    float duration_refresh_crystals = 0.0f;
    int refresh_cards_cost_crystals = 0;
    // "open_card_need_crystals_%d", %d from 1 to 10, at index %d - 1.
    std::array<int, 10> open_card_need_crystals{};
    int rascally_ratio = 0;
    int rascally_count = 0;

    // Indexed by ImagePath; each non-empty once read.
    std::array<std::string, kImagePathCount> image_paths;

    // Sharing of the gameplay video, all optional: the Facebook application identifier (15 digits),
    // the store page of the game and its short link, and the comma-separated keywords of a shared
    // video.
    std::string video_share_facebook_id;
    std::string video_share_store_link;
    std::string video_share_short_link;
    std::string video_share_tags;

    // Servers.
    std::string server_address;
    int server_port = 0;
    std::string vivuru_ip;
    std::string loginserver_ip;

    // Reads the settings, registers the "TTFont" and "label_color" children (FontRegistry, Color) and
    // reads the image paths and server addresses, in the order of the file's documentation. False
    // at the first missing key (logged under "object.maker"), child key, or empty image path (logged
    // as "Invalid param" under "debug.GameCfg"), with `failure` naming it; the settings read before
    // keep their new values.
    bool load(const GK::ObjectCD& root, std::string& failure);

    // The image path of one entry.
    const std::string& getImagePath(ImagePath path) const { return image_paths[path]; }
};

// The process-wide settings.
GameSettings& gameSettings();

// The key of an image path ("ACHIEVEMENT_PROGRESS" ...).
const char* imagePathKey(ImagePath path);
