/*
 * Builds the descriptions the game reads as trees of CDText, turns them into text, encodes the
 * bytes with the asset substitution table and writes them into a folder of the test's own. The
 * record functions make single entries, which defaultGameData and defaultMapData gather into whole
 * tables. Constructing a GameDataFolder writes a complete set of files at once, so a test replaces
 * just the ones it cares about. Nothing is visible to the engine until install makes the folder
 * the resource root and sets the hook that decodes what writeEncoded stored.
 */
#include "GameTestData.h"

#include "AssetCodec.h"
#include "DescriptionCompiler.h"
#include "Substitution.h"
#include "base/GEFileUtils.h"

#include <algorithm>

namespace gametest {

namespace {

// The configuration every new GameDataFolder starts from, kept in m_config. The function returns a
// fresh tree on each call, so changes made for one folder do not reach another.
CDText defaultConfig() {
    CDText config{"Config", {}, {}};
    // Some values have to agree with the files the constructor writes: language "English" and
    // language_path "lang/" together give lang/English.lang. The pictures and fonts named here are
    // not written by the constructor, so a test that loads them must supply them. The
    // open_card_need_crystals keys run one behind their number, from 0 for the first to 9 for the
    // tenth.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"language", "English"},
        {"language_path", "lang/"},
        {"max_finished_gate", "1"},
        {"max_finished_sub_gate", "1"},
        {"min_damage", "1"},
        {"spew_blood_probability", "30"},
        {"blood_exploded_damage", "5"},
        {"icon_label_offset_x", "2.5"},
        {"icon_label_offset_y", "-3"},
        {"vote_duration", "600"},
        {"vote_reward", "10"},
        {"appstore_appid", "0"},
        {"skill_button_star_offset_x", "1"},
        {"skill_button_star_offset_y", "1"},
        {"upgrade_population_label_offset_x", "0"},
        {"upgrade_population_label_offset_y", "0"},
        {"icon_label_font", "fonts/icon_label.png"},
        {"icon_label_char_width", "12"},
        {"icon_label_char_height", "16"},
        {"cabinet_icon_offset_x", "40"},
        {"cabinet_icon_offset_y", "30"},
        {"cabinet_icon_width", "56"},
        {"build_menu_label_font", "fonts/build_menu_label.png"},
        {"build_menu_label_char_width", "10"},
        {"build_menu_label_char_height", "14"},
        {"build_menu_label_offset_x", "0"},
        {"build_menu_label_offset_y", "-20"},
        {"build_clock_offset_x", "0"},
        {"build_clock_offset_y", "40"},
        {"tips_cold_time_build_be_attacked", "10"},
        {"tips_cold_time_gold_not_enough", "5"},
        {"tips_cold_time_protected_be_attacked", "10"},
        {"tips_cold_time_stone_not_enough", "5"},
        {"difficult_blood_factory_easy", "0.8"},
        {"difficult_blood_factory_normal", "1.0"},
        {"difficult_blood_factory_hard", "1.5"},
        {"star_1_offset_x", "-40"},
        {"star_1_offset_y", "0"},
        {"star_2_offset_x", "-20"},
        {"star_2_offset_y", "5"},
        {"star_3_offset_x", "0"},
        {"star_3_offset_y", "10"},
        {"star_4_offset_x", "20"},
        {"star_4_offset_y", "5"},
        {"star_5_offset_x", "40"},
        {"star_5_offset_y", "0"},
        {"gate_reward_crystal_radio_is_valid", "true"},
        {"gate_reward_crystal_radio", "1.0"},
        {"share_rewards", "5"},
        {"share_reward_times_per_day", "1"},
        {"free_reset_card_times_per_day", "1"},
        {"attr_font_size", "14"},
        {"attr_space", "18"},
        {"extend_enmity", "0.5"},
        {"score_sound_effect", "sound/click.wav"},
        {"locate_tower_effect", "sound/click.wav"},
        {"hero_relive_cost_crystals", "20"},
        {"crystals_convert2_money_src", "1"},
        {"crystals_convert2_money_target", "100"},
        {"crystals_convert2_redstone_src", "1"},
        {"crystals_convert2_redstone_target", "10"},
        {"duration_refresh_crystals", "0.5"},
        {"refresh_cards_cost_crystals", "3"},
        {"open_card_need_crystals_1", "0"},
        {"open_card_need_crystals_2", "1"},
        {"open_card_need_crystals_3", "2"},
        {"open_card_need_crystals_4", "3"},
        {"open_card_need_crystals_5", "4"},
        {"open_card_need_crystals_6", "5"},
        {"open_card_need_crystals_7", "6"},
        {"open_card_need_crystals_8", "7"},
        {"open_card_need_crystals_9", "8"},
        {"open_card_need_crystals_10", "9"},
        {"rascally_ratio", "10"},
        {"rascally_count", "3"},
        {"ACHIEVEMENT_PROGRESS", "ui/a.png"},
        {"ACHIEVEMENT_SMALL_FRAME", "ui/a.png"},
        {"ACHIEVEMENT_MINIBASE_FRAME", "ui/a.png"},
        {"GUARDTOWER_SLOT", "ui/a.png"},
        {"GUARDTOWER_SELECT", "ui/a.png"},
        {"GUARDTOWER_BUTTON_STENCIL", "ui/a.png"},
        {"HEROPAY_HERONORMAL_BASE", "ui/a.png"},
        {"ARCMENU_PRODUCE_FARMER_POINT_BASE", "ui/a.png"},
        {"ARCMENU_PRODUCE_FARMER_POINT", "ui/a.png"},
        {"BATTLEFIELD_BLUE_BALL", "ui/a.png"},
        {"BATTLEFIELD_HERO_UI_LIFE", "ui/a.png"},
        {"BATTLEFIELD_HERO_UI_EXPERIENCE", "ui/a.png"},
        {"BATTLEFIELD_HERO_HEAD_CD", "ui/a.png"},
        {"BATTLEFIELD_STRONGHOLD_UI_LIFE", "ui/a.png"},
        {"BUILD_PRODUCE_FARMER_POINT", "ui/a.png"},
        {"BUILD_PRODUCE_FARMER_GRAY_POINT", "ui/a.png"},
        {"COMMON_HOOK", "ui/a.png"},
        {"COMMON_LOCK", "ui/a.png"},
        {"COMMON_BUY_XUNWEN", "ui/a.png"},
        {"COMMON_STAR", "ui/star.png"},
        {"COMMON_SKILL_STAR", "ui/skill_star.png"},
        {"server_address", "127.0.0.1"},
        // A port nobody listens on: the live server is unreachable and the start goes on.
        {"server_port", "1"},
        {"vivuru_ip", "127.0.0.1:1"},
        {"loginserver_ip", "127.0.0.1:1"},
    };
    config.attributes = values;
    // Fonts and colours are nested blocks rather than attributes. CDText::str puts them after all
    // the plain keys, whatever the order of the statements here.
    config.children.push_back(
        CDText{"TTFont", {{"def_name", "font1"}, {"font_ttf", "DejaVuSans.ttf"}, {"font_name", "DejaVu Sans"}}, {}});
    config.children.push_back(
        CDText{"label_color", {{"type", "no_enough_crystals"}, {"r", "255"}, {"g", "0"}, {"b", "0"}}, {}});
    return config;
}

} // namespace

// Counts direct children only; grandchildren are not searched. A null node counts as having no
// children and gives 0.
size_t countNamed(ge::GENode* node, const std::string& name) {
    size_t count = 0;
    const ge::GEArray* children = node != nullptr ? node->getChildren() : nullptr;
    // The null test stands in the loop condition because a node without children may have no array
    // at all; the count is then 0 as well.
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        // The array hands out plain objects, so the entry is first taken as a node. The dynamic
        // cast then looks across to GK::Object, which is where the name lives, and gives null for
        // engine nodes that have none.
        auto* object = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        // The comparison and the null test bind tighter than the conditional, so the whole
        // expression adds either 1 or 0, and getName is not reached for a null object.
        count += object != nullptr && object->getName() == name ? 1 : 0;
    }
    return count;
}

// The click event is a child block of the button, so its id and target do not mix with the
// button's own keys. All three button states name the same picture, so one b.png is enough for a
// test.
CDText clickButton(const std::string& name, int x, int y, int eventId, const std::string& target) {
    return CDText{"UIButton",
                  {{"name", name},
                   {"src_x", std::to_string(x)},
                   {"src_y", std::to_string(y)},
                   {"button_normal", "./b.png"},
                   {"button_selected", "./b.png"},
                   {"button_disable", "./b.png"}},
                  {CDText{"UIEvent",
                          {{"ui_event", "click"}, {"event_id", std::to_string(eventId)}, {"event_target", target}},
                          {}}}};
}

// The id also goes into the shown name, so heroes can be told apart in a list: id 1 gives "Hero
// 1". Every other value is the same for each hero; a test that needs a different one calls set on
// the result.
CDText heroRecord(int id) {
    CDText hero{"Hero",
                {{"type", "0"},
                 {"id", std::to_string(id)},
                 {"farmer", "farmer/hero.gk"},
                 {"hero_name", "Hero " + std::to_string(id)},
                 {"attack", "10"},
                 {"defense", "5"},
                 {"speed", "60"},
                 {"life_max", "300"},
                 {"attack_range", "50"},
                 {"attack_speed", "1.0"},
                 {"star_need", "100"},
                 {"unlock_gate", "0"},
                 {"unlock_sub_gate", "1"},
                 {"avata_normal", "ui/h.png"},
                 {"avata_gray", "ui/hg.png"},
                 {"avata_big", "ui/hb.png"},
                 {"avata_icon", "ui/hi.png"},
                 {"hero_description", "A hero"},
                 {"recommend", "true"}},
                {}};
    // Skills are numbered from 1 in the keys. For n = 2 this adds skill_icon_2 as ui/skill2.png,
    // skill_icon_select_2 as ui/skill2s.png and s2_cd as "2 s". None of these keys is in the list
    // above, so each set appends.
    for (int n = 1; n <= 3; ++n) {
        const std::string s = std::to_string(n);
        hero.set("skill_icon_" + s, "ui/skill" + s + ".png");
        hero.set("skill_icon_select_" + s, "ui/skill" + s + "s.png");
        hero.set("s" + s + "_desc", "Skill " + s);
        hero.set("s" + s + "_name", "Name " + s);
        hero.set("s" + s + "_unlocklvl", "Level " + s);
        hero.set("s" + s + "_cd", s + " s");
        hero.set("s" + s + "_attr1", "First of " + s);
    }
    return hero;
}

// The values cover several written forms on purpose of the format: red_stone_cost is a bracketed
// expression, after_cd is empty, and defense and move_speed are the word "null". A test that needs
// plain numbers there must set them itself.
CDText towerRecord(int id, int lock) {
    return CDText{"Tower",
                  {{"type", "3"},
                   {"id", std::to_string(id)},
                   {"name", "Tower " + std::to_string(id)},
                   {"icon", "ui/t.png"},
                   {"icon_big", "ui/tb.png"},
                   {"description", "A tower"},
                   {"cost", "40"},
                   {"red_stone_cost", "(2*5)"},
                   {"trap", "trap/t.trap"},
                   {"use_cd", "2.5"},
                   {"after_cd", ""},
                   {"recommend", "0"},
                   {"lock", std::to_string(lock)},
                   {"life", "100"},
                   {"defense", "null"},
                   {"attack", "30"},
                   {"attack_range", "200"},
                   {"attack_speed", "1.5"},
                   {"move_speed", "null"}},
                  {}};
}

// Uses the same six attribute keys as towerRecord, from life to move_speed, but here it is attack
// that holds "null".
CDText galleryRecord(int id) {
    return CDText{"Gallery",
                  {{"type", "2"},
                   {"id", std::to_string(id)},
                   {"gallery_type", "2"},
                   {"icon", "ui/g.png"},
                   {"icon_big", "ui/gb.png"},
                   {"description", "A goblin"},
                   {"lock_gate", "1"},
                   {"lock_sub_gate", "2"},
                   {"life", "80"},
                   {"defense", "2"},
                   {"attack", "null"},
                   {"attack_range", "20"},
                   {"attack_speed", "1.0"},
                   {"move_speed", "80"}},
                  {}};
}

CDText upgradeRecord(const std::string& name, int starNeed) {
    return CDText{"Upgrade",
                  {{"type", "1"},
                   {"name", name},
                   {"star_need", std::to_string(starNeed)},
                   {"icon", "ui/u.png"},
                   {"description", "Better " + name}},
                  {}};
}

// One picture for each of the six attribute keys that the tower and gallery records carry. The
// path is derived from the key, so attack_range gets ui/attr_attack_range.png; a key added to
// those records needs a name in this list too.
CDText attrIconsRecord() {
    CDText icons{"Icons", {{"type", "4"}}, {}};
    for (const char* key : {"life", "defense", "attack", "attack_range", "attack_speed", "move_speed"}) {
        icons.set(key, std::string("ui/attr_") + key + ".png");
    }
    return icons;
}

// The name and description are made from the numbers, so a shown achievement reveals which record
// it came from: varId 0 with request 10 gives "Reach 10" and "Counter 0".
CDText achievementRecord(const std::string& category, int varId, int request) {
    return CDText{"Achievement",
                  {{"type", "5"},
                   {"category", category},
                   {"level", "1"},
                   {"name", "Reach " + std::to_string(request)},
                   {"desc", "Counter " + std::to_string(varId)},
                   {"icon", "ui/a.png"},
                   {"small_icon", "ui/as.png"},
                   {"reward", "10"},
                   {"var_id", std::to_string(varId)},
                   {"request", std::to_string(request)}},
                  {}};
}

// Writes the number of sub gates twice, as sub_gate_cnt and as that many SubGate children. A test
// that adds or drops a child afterwards has to set the count as well to keep the two equal. With
// subGates 0 there are no children.
CDText gateRecord(int gateIndex, int subGates, bool optional, int unlockNeedLevel) {
    CDText gate{"Gate",
                {{"gate_index", std::to_string(gateIndex)},
                 {"sub_gate_cnt", std::to_string(subGates)},
                 {"gate_name", "Gate " + std::to_string(gateIndex)},
                 {"unlock_need_level", std::to_string(unlockNeedLevel)},
                 {"is_optional_gate", optional ? "true" : "false"}},
                {}};
    for (int n = 1; n <= subGates; ++n) {
        // Sub gates are numbered from 1 inside their gate, so gate 2 with one sub gate names
        // gate/2-1.level.
        const std::string level = "gate/" + std::to_string(gateIndex) + "-" + std::to_string(n) + ".level";
        // The three difficulties share one level file and differ only in the reward, 1, 2 or 3
        // crystals, which is enough to tell from a reward which difficulty was played.
        gate.children.push_back(CDText{"SubGate",
                                       {{"name", "Level " + std::to_string(n)},
                                        {"easy", level},
                                        {"normal", level},
                                        {"hard", level},
                                        {"desc", "d"},
                                        {"tips", "t"},
                                        {"screenshot", "s.png"},
                                        {"easy_reward_crystals", "1"},
                                        {"normal_reward_crystals", "2"},
                                        {"hard_reward_crystals", "3"}},
                                       {}});
    }
    return gate;
}

// The smallest table with every record type, 0 to 5, present at least once. There are two heroes
// and two towers, the towers differing in id and in lock, 0 and -1.
CDText defaultGameData() {
    return CDText{"GameData",
                  {},
                  {heroRecord(0), heroRecord(1), towerRecord(1, 0), towerRecord(2, -1), galleryRecord(1),
                   upgradeRecord("arrow", 15), attrIconsRecord(), achievementRecord("1", 0, 10)}};
}

CDText defaultMapData() {
    return CDText{"Map", {}, {gateRecord(1, 2), gateRecord(2, 1)}};
}

// Encoding keeps the length, so the stored file is as long as the plain text. The table is set up
// on each call, which lets the constructor write files before install has run.
std::string encode(const std::string& plain) {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    std::string stored = plain;
    auto* bytes = reinterpret_cast<unsigned char*>(&stored[0]);
    // Source and destination are the same buffer, the copy made above, so the caller's text stays
    // unchanged. The length is passed explicitly, which keeps zero bytes in compiled descriptions.
    GK::substituteEncode(bytes, bytes, stored.size());
    return stored;
}

// Writes the opening line with the type, then the attributes in their stored order, then each
// child by recursion, then the closing line. Keys and values are copied as they are, so neither
// may contain a line break, which would start a new line of the description.
std::string CDText::str() const {
    std::string text = "<begin=" + type + ">\n";
    for (const auto& attribute : attributes) {
        text += attribute.first + "=" + attribute.second + "\n";
    }
    for (const CDText& child : children) {
        text += child.str();
    }
    return text + "<end>\n";
}

// Changes the first attribute with this key where it stands, keeping the order of the text, and
// appends only when the key is absent. Attributes added directly to the vector are not checked for
// duplicates; a second one with the same key would keep its old value.
void CDText::set(const std::string& key, const std::string& value) {
    for (auto& attribute : attributes) {
        if (attribute.first == key) {
            attribute.second = value;
            return;
        }
    }
    attributes.emplace_back(key, value);
}

// Unlike set, this acts on every attribute with the key. A key that is absent changes nothing, and
// children keep theirs.
void CDText::remove(const std::string& key) {
    // remove_if only moves the kept attributes to the front and returns the new end; erase then
    // cuts off what is left behind it.
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [&](const std::pair<std::string, std::string>& a) { return a.first == key; }),
                     attributes.end());
}

// Every language listed gets a block with the same texts, so differing translations need a call
// each, as the constructor makes. Ids become keys with an "@" in front, such as "@10191", in
// ascending order because the map is sorted.
std::string GameDataFolder::languageFile(const std::vector<std::string>& languages,
                                         const std::map<unsigned, std::string>& texts) {
    CDText file{"InternalationText", {}, {}};
    for (const std::string& language : languages) {
        CDText child{language, {}, {}};
        for (const auto& text : texts) {
            child.attributes.emplace_back("@" + std::to_string(text.first), text.second);
        }
        file.children.push_back(child);
    }
    return file.str();
}

// Writes the files without installing the folder. The members are complete before the body runs,
// so writeConfig already finds the default configuration in m_config.
GameDataFolder::GameDataFolder() : m_config(defaultConfig()) {
    writeConfig();
    std::map<unsigned, std::string> english;
    std::map<unsigned, std::string> chinese;
    // Both ends are included, so ten ids are filled. Each text carries its own id, which lets a
    // test see which message was picked, and the two languages always hold the same ids.
    for (unsigned id = 10191; id <= 10200; ++id) {
        english[id] = "Come back " + std::to_string(id);
        chinese[id] = "回来 " + std::to_string(id);
    }
    english[1] = "Start";
    chinese[1] = "开始";
    writeEncoded("lang/English.lang", languageFile({"English"}, english));
    writeEncoded("lang/Chinese.lang", languageFile({"Chinese"}, chinese));
    // These are defaults that may be written again later: GameScreenFixture::loadTables puts its
    // own tables under the same name and clears the description cache before they are read.
    writeEncoded("cfg/game.data", defaultGameData().str());
    writeEncoded("cfg/map.data", defaultMapData().str());
    writeEncoded("farmer/experience.cfg", CDText{"Config",
                                                 {},
                                                 {CDText{"Record",
                                                         {{"type", "archer"},
                                                          {"max_level", "2"},
                                                          {"exp_level_1", "10"},
                                                          {"exp_level_2", "20"},
                                                          {"exp_levelup_1", "100"}},
                                                         {}}}}
                                              .str());
    writeEncoded(
        "build/build_uint_upgrade_cost.cfg",
        CDText{"Config",
               {},
               {CDText{"Row",
                       {{"build_type", "build_arrow"}, {"unit_upgrade_cost_1", "50"}, {"unit_upgrade_cost_2", "80"}},
                       {}}}}
            .str());
    // Uses the same build_type as the cost table above, and the level key begins with that type.
    // The file it names, build/arrow2.build, is not written here.
    writeEncoded("build/levelup.build", CDText{"Config",
                                               {},
                                               {CDText{"Row",
                                                       {{"build_type", "build_arrow"},
                                                        {"normal_level_max", "1"},
                                                        {"special_level_max", "0"},
                                                        {"special_level_filter", "_s"},
                                                        {"build_arrow_level1", "build/arrow2.build"}},
                                                       {}}}}
                                            .str());
}

void GameDataFolder::writeEncoded(const std::string& name, const std::string& plain) const {
    m_dir.write(name, encode(plain));
}

// Leaves two files: the readable text under the name with .gk added, and the compiled form under
// the name itself. The compiler gets the bare name without this folder's path, so install must
// have made the folder the resource root first. When compiling fails the result is false, the text
// file stays and the compiled one is not written.
bool GameDataFolder::writeDescription(const std::string& name, const CDText& text) const {
    writeEncoded(name + ".gk", text.str());
    std::string bytes;
    if (!GK::compileDescriptionFile(name + ".gk", bytes))
        return false;
    // The compiled bytes are encoded like any text, since they are read back through the same
    // decoding hook.
    writeEncoded(name, bytes);
    return true;
}

// A change to m_config reaches the disk only through this call, so it has to follow the change.
void GameDataFolder::writeConfig() const {
    writeEncoded("cfg/game.cfg", m_config.str());
}

// The file utilities are shared by the whole process, so the folder installed last is the one in
// use, and the settings stay after this call. The substitution table is set up here too, so that
// decoding does not depend on an earlier encode.
void GameDataFolder::install() const {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(path());
    files->setFileDataHook(GK::decodeAssetData);
}

} // namespace gametest
