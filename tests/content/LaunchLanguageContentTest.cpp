// The language a launch opens in, the game launched over the built data under a system locale ($LANG,
// which the platform layer reads): the shipped "cfg/game.cfg" asks for "auto", so a Chinese system
// starts in Chinese and every other in English; a language written in "cfg/game.cfg" (a copy of the
// data folder) wins over the locale. The main menu's play button shows its caption in that language.
#include "GameRunFixture.h"

#include "AssetCodec.h"
#include "ContentTestSupport.h"
#include "app/LanguageText.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>

namespace {

using namespace gamerun;

// The play button's caption.
constexpr unsigned kPlayText = 10112;

struct LaunchCase {
    const char* name;
    const char* configured; // the language written in the data folder's game.cfg; null: as shipped
    const char* locale;     // $LANG
    const char* opensIn;
};
std::ostream& operator<<(std::ostream& out, const LaunchCase& c) {
    return out << c.name;
}

const LaunchCase kCases[] = {
    {"ShippedOnAChineseSystem", nullptr, "zh_CN.UTF-8", "Chinese"},
    {"ShippedOnATaiwaneseSystem", nullptr, "zh_TW.UTF-8", "Chinese"},
    {"ShippedOnAnEnglishSystem", nullptr, "en_GB.UTF-8", "English"},
    {"ShippedOnAFrenchSystem", nullptr, "fr_FR.UTF-8", "English"},
    {"ShippedOnTheCLocale", nullptr, "C", "English"},
    {"EnglishWrittenOnAChineseSystem", "English", "zh_CN.UTF-8", "English"},
    {"ChineseWrittenOnAnEnglishSystem", "Chinese", "en_US.UTF-8", "Chinese"},
};

class LaunchLanguageContentTest : public GameRunFixture, public ::testing::WithParamInterface<LaunchCase> {
protected:
    void SetUp() override {
        ::unsetenv("LANGUAGE");
        ::setenv("LANG", GetParam().locale, 1);
        if (GetParam().configured != nullptr) {
            namespace fs = std::filesystem;
            fs::copy(VEXHOLD_DATA_DIR, data.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            std::string config = testsupport::readFile(data.path() + "cfg/game.cfg");
            GK::decodeAssetBytes(reinterpret_cast<const unsigned char*>(config.data()),
                                 reinterpret_cast<unsigned char*>(&config[0]), config.size());
            config = std::regex_replace(config, std::regex("\nlanguage=[^\r\n]*"),
                                        std::string("\nlanguage=") + GetParam().configured);
            std::string encoded(config.size(), '\0');
            GK::encodeAssetBytes(reinterpret_cast<const unsigned char*>(config.data()),
                                 reinterpret_cast<unsigned char*>(&encoded[0]), config.size());
            data.write("cfg/game.cfg", encoded);
        }
        GameRunFixture::SetUp();
    }
    std::string dataFolder() const override {
        return GetParam().configured != nullptr ? data.path() : GameRunFixture::dataFolder();
    }

    testsupport::TempDir data;
};

TEST(LaunchLanguage, TheShippedConfigurationAsksForTheDeviceLanguage) {
    std::ifstream source(std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/cfg/game.cfg");
    ASSERT_TRUE(source.good());
    std::string line;
    std::string language;
    while (std::getline(source, line)) {
        if (line.rfind("language=", 0) == 0) {
            language = line.substr(9);
        }
    }
    EXPECT_EQ(language, "auto");
}

TEST_P(LaunchLanguageContentTest, TheMainMenuOpensInTheLanguageOfTheLocaleUnlessTheConfigurationNamesOne) {
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    EXPECT_EQ(LanguageText::getInstance()->getLanguage(), GetParam().opensIn);
    GK::Object* play = findNamed(runningScene(), "btn_play");
    ASSERT_NE(play, nullptr);
    const std::string caption = contenttest::languageTextsById(GetParam().opensIn).at(kPlayText);
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(shownText(play), caption);
}

INSTANTIATE_TEST_SUITE_P(Locales, LaunchLanguageContentTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

} // namespace
