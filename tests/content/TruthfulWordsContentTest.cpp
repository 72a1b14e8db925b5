// What the game's words claim, held against what the game has, over the built data folder in both
// languages: every kind of unit, building, tower or skill a language text names is one the game's
// tables name (a cannon or a ballista is not); every text a description shows comes from the language
// files; each attribute has one name on every screen; a failed purchase says that nothing was charged
// or bought; and a unit's sheet draws the weapons its words give it.
#include "ContentTestSupport.h"

#include "MemFile.h"
#include "ObjectCD.h"
#include "app/LanguageText.h"
#include "hud/AttrGroupControl.h"
#include "hud/PayDialog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace truthfulwords {

const char* const kLanguages[] = {"English", "Chinese"};

// Kinds of unit, building, tower and skill a text could name, whether the game has them or not. An
// English kind lists its forms ("|" between them; a form of two words matches those words in a row);
// a text names it when it holds one of them as whole words, whatever their case. A Chinese word is a
// kind of its own, found anywhere in a text.
const char* const kEnglishKinds[] = {"cannon|cannons|cannoneer|cannoneers",
                                     "ballista|ballistas|ballistae",
                                     "catapult|catapults",
                                     "trebuchet|trebuchets",
                                     "mortar|mortars",
                                     "crossbow|crossbows|crossbowman|crossbowmen",
                                     "musket|muskets|musketeer|musketeers",
                                     "rifle|rifles|gun|guns|gunner|gunners",
                                     "bomb|bombs|bomber|bombers",
                                     "knight|knights",
                                     "paladin|paladins",
                                     "cavalry|horseman|horsemen|rider|riders",
                                     "swordsman|swordsmen",
                                     "spearman|spearmen|pikeman|pikemen",
                                     "wizard|wizards",
                                     "sorcerer|sorcerers",
                                     "witch|witches",
                                     "necromancer|necromancers",
                                     "skeleton|skeletons",
                                     "zombie|zombies",
                                     "undead",
                                     "ogre|ogres",
                                     "giant|giants",
                                     "golem|golems",
                                     "dragon|dragons",
                                     "wolf|wolves",
                                     "spider|spiders",
                                     "bat|bats",
                                     "harpy|harpies",
                                     "shaman|shamans",
                                     "goblin|goblins",
                                     "orc|orcs",
                                     "troll|trolls",
                                     "boar|boars",
                                     "archer|archers",
                                     "mage|mages",
                                     "priest|priests",
                                     "warrior|warriors",
                                     "militia|militiaman|militiamen",
                                     "hexer|hexers",
                                     "warlock|warlocks",
                                     "drummer|drummers",
                                     "chief|chiefs|chieftain|chieftains",
                                     "ram|rams",
                                     "bone caller|bone callers",
                                     "barracks",
                                     "archery|archeries",
                                     "chapel|chapels",
                                     "temple|temples",
                                     "church|churches",
                                     "gold mine|gold mines",
                                     "quarry|quarries",
                                     "tower|towers",
                                     "fireball|fireballs",
                                     "lightning",
                                     "meteor|meteors",
                                     "blizzard|blizzards",
                                     "poison|poisoned",
                                     "freeze|frozen",
                                     "teleport"};
const char* const kChineseKinds[] = {
    "炮",     "弩",   "投石机", "火枪",   "枪手", "炸弹",   "骑士",   "骑兵",   "剑士",   "矛兵", "枪兵",   "巫师",
    "女巫",   "死灵", "骷髅",   "僵尸",   "亡灵", "食人魔", "巨人",   "魔像",   "龙",     "狼",   "蜘蛛",   "蝙蝠",
    "鹰身",   "萨满", "哥布林", "兽人",   "巨魔", "野猪",   "弓手",   "弓箭手", "法师",   "牧师", "战士",   "民兵",
    "咒术师", "术士", "鼓手",   "首领",   "酋长", "攻城槌", "唤骨者", "兵营",   "箭术场", "箭楼", "射箭场", "礼拜堂",
    "教堂",   "神殿", "金矿",   "采石场", "塔",   "火球",   "闪电",   "流星",   "暴风雪", "毒",   "冰冻",   "传送"};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// The words of an English text in lower case, each between spaces: " a full wave of ... ".
std::string englishWords(const std::string& text) {
    std::string words = " ";
    bool inWord = false;
    for (unsigned char c : text) {
        if (std::isalpha(c)) {
            words += static_cast<char>(std::tolower(c));
            inWord = true;
        } else if (inWord) {
            words += ' ';
            inWord = false;
        }
    }
    return inWord ? words + " " : words;
}

// The kinds `text` names in `language`: for English each kind's first form.
std::set<std::string> kindsNamed(const std::string& language, const std::string& text) {
    std::set<std::string> kinds;
    if (language == "English") {
        const std::string words = englishWords(text);
        for (const char* kind : kEnglishKinds) {
            const std::vector<std::string> forms = split(kind, '|');
            for (const std::string& form : forms) {
                if (words.find(" " + form + " ") != std::string::npos) {
                    kinds.insert(forms.front());
                }
            }
        }
        return kinds;
    }
    for (const char* kind : kChineseKinds) {
        if (text.find(kind) != std::string::npos) {
            kinds.insert(kind);
        }
    }
    return kinds;
}

class TruthfulWordsContentTest : public contenttest::BuiltTextsTest {
protected:
    // The language's texts in place, the description cache emptied so that files read again in it.
    static void useLanguage(const std::string& language) {
        GK::clearCDCache();
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage(language)) << language;
    }
    static GK::OwnedCD read(const std::string& path) {
        GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
        EXPECT_NE(tree, nullptr) << path;
        return tree;
    }
    static std::string attribute(const GK::ObjectCD& node, const std::string& key) {
        const auto found = node.attributes.find(key);
        return found != node.attributes.end() ? found->second : std::string();
    }
};

TEST_F(TruthfulWordsContentTest, EveryKindOfUnitBuildingTowerOrSkillATextNamesIsOneTheTablesName) {
    // The check flags the texts it was written against.
    EXPECT_EQ(kindsNamed("English", "A full wave of small enemies is a job for cannons."),
              std::set<std::string>{"cannon"});
    EXPECT_EQ(kindsNamed("English", "Ballistas pierce thick hides."), std::set<std::string>{"ballista"});
    EXPECT_EQ(kindsNamed("English", "Tramp the ramparts."), std::set<std::string>{}) << "whole words only";
    EXPECT_EQ(kindsNamed("Chinese", "一整波小型敌人最适合用加农炮对付。"), std::set<std::string>{"炮"});
    EXPECT_EQ(kindsNamed("Chinese", "弩炮能穿透厚皮。"), (std::set<std::string>{"弩", "炮"}));

    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        useLanguage(language);
        std::set<std::string> known;
        const std::vector<std::string> names = contenttest::tableNames();
        for (const std::string& name : names) {
            const std::set<std::string> kinds = kindsNamed(language, name);
            known.insert(kinds.begin(), kinds.end());
        }
        // Twelve towers, six heroes with three skills each, fourteen gallery units, six buildings at least.
        EXPECT_GE(names.size(), 12u + 6u * 4u + 14u + 6u);
        for (const char* kind : {"goblin", "troll", "barracks", "tower", "哥布林", "巨魔", "兵营", "塔"}) {
            if (kindsNamed(language, kind).count(kind) != 0) {
                EXPECT_EQ(known.count(kind), 1u) << "the tables name a " << kind;
            }
        }
        int namingTexts = 0;
        for (const auto& text : contenttest::languageTextsById(language)) {
            const std::set<std::string> kinds = kindsNamed(language, text.second);
            namingTexts += kinds.empty() ? 0 : 1;
            for (const std::string& kind : kinds) {
                EXPECT_EQ(known.count(kind), 1u)
                    << "@" << text.first << " names \"" << kind
                    << "\", a kind no unit, building, tower or skill of the game's tables is: " << text.second;
            }
        }
        EXPECT_GT(namingTexts, 100) << "the texts that name a kind were found";
    }
}

// Every text a description (".cd", ".gk") shows is a language reference, an expression, or holds no
// word: numbers, signs, a roman numeral, a close mark. The one exception is the language chooser's
// entries, each language named in its own tongue.
TEST_F(TruthfulWordsContentTest, EveryTextADescriptionShowsComesFromTheLanguageFiles) {
    const std::set<std::string> ownNames = {"English", "中文"};
    int texts = 0;
    for (const contenttest::Source& source : contenttest::contentSources()) {
        if (source.path.rfind("sample/", 0) == 0 ||
            !(contenttest::endsWith(source.path, ".cd") || contenttest::endsWith(source.path, ".gk"))) {
            continue;
        }
        std::ifstream in(contenttest::sourcePath(source.path), std::ios::binary);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line.compare(first, 5, "text=") != 0) {
                continue;
            }
            std::string value = line.substr(first + 5);
            value.erase(value.find_last_not_of(" \t\r") + 1);
            ++texts;
            if (value.empty() || value[0] == '@' || value[0] == '(' || ownNames.count(value) != 0 ||
                value.find_first_not_of("IVX") == std::string::npos) {
                continue;
            }
            int letters = 0;
            bool wide = false;
            for (unsigned char c : value) {
                letters += std::isalpha(c) ? 1 : 0;
                wide = wide || c >= 0x80;
            }
            EXPECT_TRUE(letters < 2 && !wide) << source.path << " line " << lineNumber << " shows \"" << value
                                              << "\" in every language: it belongs in the language files";
        }
    }
    EXPECT_GT(texts, 300) << "the descriptions' texts were read";
}

// The hero shop's captions name the six attributes; the battle's hero panel and the attribute rows of
// the tower shop and the gallery call each of them the same.
TEST_F(TruthfulWordsContentTest, EachAttributeHasOneNameOnEveryScreen) {
    const struct {
        const char* shop;  // the hero shop's caption
        const char* panel; // the battle's hero panel caption, "" for none
        int rowType;       // the attribute rows' type
    } attributes[] = {{"attr_life_caption", "", 0},
                      {"attr_defense_caption", "defense_text", 1},
                      {"attr_attack_caption", "attack_text", 2},
                      {"attr_attackrange_caption", "", 3},
                      {"attr_attackspeed_caption", "cd_text", 4},
                      {"attr_movespeed_caption", "speed_text", 5}};
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        useLanguage(language);
        GK::OwnedCD shop = read("logo/hero_pay.gk");
        GK::OwnedCD panel = read("ui/blood_bar/hero_bar.gk");
        ASSERT_TRUE(shop != nullptr && panel != nullptr);
        auto textOf = [](const GK::ObjectCD& root, const std::string& name) {
            std::vector<const GK::ObjectCD*> open{&root};
            while (!open.empty()) {
                const GK::ObjectCD* node = open.back();
                open.pop_back();
                if (attribute(*node, "name") == name) {
                    return attribute(*node, "text");
                }
                for (const auto& child : node->children) {
                    open.push_back(child.get());
                }
            }
            return std::string("<no " + name + ">");
        };
        std::set<std::string> names;
        for (const auto& entry : attributes) {
            SCOPED_TRACE(entry.shop);
            const std::string name = textOf(*shop, entry.shop);
            names.insert(name);
            if (*entry.panel != '\0') {
                EXPECT_EQ(textOf(*panel, entry.panel), name) << "the battle's hero panel";
            }
            EXPECT_EQ(AttrGroupControl::captionedText(entry.rowType, "7").rfind(name, 0), 0u)
                << AttrGroupControl::captionedText(entry.rowType, "7") << ": the towers' and the gallery's rows";
        }
        EXPECT_EQ(names.size(), 6u) << "six attributes, six names";
    }
}

// A purchase the store turned down or the player cancelled took no money and gave nothing: the notice
// says both, in the words the restored purchase's notice uses for the money.
TEST_F(TruthfulWordsContentTest, AFailedPurchaseSaysNothingWasChargedOrBought) {
    const struct {
        const char* language;
        const char* charged;
        const char* bought;
    } cases[] = {{"English", "nothing was charged", "nothing was bought"}, {"Chinese", "没有扣费", "没有买到"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        const std::string failed = LanguageText::getInstance()->getText(PayDialog::kNotBoughtText);
        EXPECT_NE(failed.find(c.charged), std::string::npos) << failed;
        EXPECT_NE(failed.find(c.bought), std::string::npos) << failed;
        const std::string restored = LanguageText::getInstance()->getText(PayDialog::kRestoredText);
        EXPECT_NE(restored.find(c.charged), std::string::npos) << restored;
    }
}

// A unit's sheets draw the weapons its words give it: Bram, "with shield and spear", a spear's shaft
// and a shield in every frame; the militia warrior, "a farmer with a sword", a blade and never a shaft.
TEST_F(TruthfulWordsContentTest, AUnitsSheetsDrawTheWeaponsItsWordsGiveIt) {
    struct Colour {
        const char* what;
        unsigned char r, g, b;
    };
    const Colour shaft{"a spear's shaft", 120, 85, 50};
    const Colour shield{"a shield", 185, 45, 45};
    const Colour blade{"a blade", 225, 225, 235};
    const struct {
        const char* sheet;
        int columns;
        std::vector<Colour> drawn;
        std::vector<Colour> absent;
    } sheets[] = {{"farmer/sheet/knight.png", 4, {shaft, shield}, {}},
                  {"farmer/sheet/knight_attack.png", 3, {shaft, shield}, {}},
                  {"farmer/sheet/militia_warrior_walk.png", 4, {blade}, {shaft}},
                  {"farmer/sheet/militia_warrior_attack.png", 3, {blade}, {shaft}}};
    constexpr int kFrameWidth = 48;
    constexpr int kFrameHeight = 64;
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        contenttest::Picture picture;
        ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath(sheet.sheet), picture));
        ASSERT_EQ(picture.width, sheet.columns * kFrameWidth);
        for (int frame = 0; frame < sheet.columns * 4; ++frame) {
            const int left = frame % sheet.columns * kFrameWidth;
            const int top = frame / sheet.columns * kFrameHeight;
            auto count = [&](const Colour& colour) {
                int found = 0;
                for (int y = top; y < top + kFrameHeight; ++y) {
                    for (int x = left; x < left + kFrameWidth; ++x) {
                        const unsigned char* p = picture.pixel(x, y);
                        found += p[3] > 200 && p[0] == colour.r && p[1] == colour.g && p[2] == colour.b ? 1 : 0;
                    }
                }
                return found;
            };
            for (const Colour& colour : sheet.drawn) {
                EXPECT_GE(count(colour), 8) << "frame " << frame << " draws " << colour.what;
            }
            for (const Colour& colour : sheet.absent) {
                EXPECT_EQ(count(colour), 0) << "frame " << frame << " draws " << colour.what;
            }
        }
    }
    // The words: Bram's descriptions and skills, the militia warrior's descriptions.
    const struct {
        unsigned text;
        const char* english;
        const char* chinese;
        bool holds;
    } words[] = {{21331, "spear", "矛", true},  {21331, "shield", "盾", true}, {21673, "spear", "矛", true},
                 {21673, "shield", "盾", true}, {21360, "shield", "盾", true}, {21361, "spear", "矛", true},
                 {21644, "sword", "剑", true},  {21732, "sword", "剑", true},  {21644, "spear", "矛", false},
                 {21732, "spear", "矛", false}};
    for (const char* language : kLanguages) {
        useLanguage(language);
        for (const auto& w : words) {
            const std::string text = LanguageText::getInstance()->getText(w.text);
            const std::string word = std::string(language) == "English" ? w.english : w.chinese;
            EXPECT_EQ(text.find(word) != std::string::npos, w.holds)
                << language << " @" << w.text << (w.holds ? " names " : " does not name ") << word << ": " << text;
        }
    }
}

// A hero's shots are drawn as the words name them: Sela, "a weaver of frost" with her "shard of ice"
// and "hail", throws ice (she used to throw the Pyromancer's fire bolts); the Pyromancer's fireballs are
// fire; Gorm's "Stone Hail" throws stones and Vela's javelins are bare dark shafts (both used to be the
// archers' pale feathered arrows). Every picture a hero's weapons shoot is read, and its opaque pixels'
// mean colour must be the material's.
TEST_F(TruthfulWordsContentTest, AHerosShotsAreDrawnAsTheWordsNameThem) {
    struct Material {
        const char* what;
        bool (*is)(double r, double g, double b);
    };
    const Material ice{"ice", [](double r, double g, double b) { return b > r + 40.0 && b >= g; }};
    const Material fire{"fire", [](double r, double g, double b) { return r > b + 80.0 && r > g; }};
    const Material stone{"stone", [](double r, double g, double b) {
                             return std::abs(r - g) < 20.0 && std::abs(g - b) < 20.0 && r < 200.0;
                         }};
    const Material javelin{"a javelin", [](double r, double, double b) { return r < 190.0 && r > b + 60.0; }};
    const struct {
        const char* hero;
        unsigned words; // the hero's description, or the skill that names the material
        const char* english;
        const char* chinese;
        Material material;
    } heroes[] = {{"farmer/hero_frostweaver.tmd", 21336, "frost", "冰", ice},
                  {"farmer/hero_pyromancer.tmd", 21366, "fire", "火", fire},
                  {"farmer/hero_brawler.tmd", 21371, "stones", "石", stone},
                  {"farmer/hero_skirmisher.tmd", 21335, "javelins", "标枪", javelin}};
    for (const auto& h : heroes) {
        SCOPED_TRACE(h.hero);
        for (const char* language : kLanguages) {
            useLanguage(language);
            const std::string text = LanguageText::getInstance()->getText(h.words);
            const std::string word = std::string(language) == "English" ? h.english : h.chinese;
            EXPECT_NE(text.find(word), std::string::npos) << language << " @" << h.words << ": " << text;
        }
        // The hero's description as written (the built one is binary).
        std::ifstream source(std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/" + h.hero + ".cd", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        GK::MemFile file;
        ASSERT_TRUE(file.open(h.hero, GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 512, text.data()));
        GK::OwnedCD tree(GK::loadCD(file, h.hero, 0));
        ASSERT_NE(tree, nullptr);
        // The pictures of the shots: every "image" of a bullet description under the hero's weapons.
        std::set<std::string> shots;
        std::vector<const GK::ObjectCD*> open{tree.get()};
        while (!open.empty()) {
            const GK::ObjectCD* node = open.back();
            open.pop_back();
            const std::string image = attribute(*node, "image");
            if (image.rfind("bullet/", 0) == 0) {
                shots.insert(image);
            }
            for (const auto& child : node->children) {
                open.push_back(child.get());
            }
        }
        ASSERT_FALSE(shots.empty());
        for (const std::string& shot : shots) {
            contenttest::Picture picture;
            ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath(shot), picture)) << shot;
            double r = 0, g = 0, b = 0;
            int opaque = 0;
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    const unsigned char* p = picture.pixel(x, y);
                    if (p[3] > 200) {
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++opaque;
                    }
                }
            }
            ASSERT_GT(opaque, 100) << shot;
            r /= opaque;
            g /= opaque;
            b /= opaque;
            EXPECT_TRUE(h.material.is(r, g, b))
                << shot << " is not drawn as " << h.material.what << ": mean colour " << r << "," << g << "," << b;
        }
    }
}

} // namespace truthfulwords
