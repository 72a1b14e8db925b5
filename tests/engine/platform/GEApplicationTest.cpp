/*
 * Tests how a locale becomes a game language, how the application registers itself, and what a
 * launch leaves behind in the display link. ScriptedApplication returns a launch result chosen by
 * the test. The tests touch process-wide state (environment variables, the shared application
 * pointer and the shared display link), so the lifetime of each application object matters.
 */
#include "platform/GEApplication.h"

#include "platform/GEDisplayLink.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using ge::GEApplication;

TEST(GEApplication, LocalesMapToTheGamesLanguagesByTheirLanguageCode) {
    struct Case {
        const char* locale;
        ge::geLanguageType language;
    };
    // The language code counts in either case and ends at a dash, underscore or dot. zhx shows
    // that a matching prefix is not enough. A language without an entry, such as pt, falls back to
    // English, as does a null locale.
    const Case cases[] = {
        {"zh-Hans-CN", ge::kLanguageChinese},
        {"zh_TW.UTF-8", ge::kLanguageChinese},
        {"ZH", ge::kLanguageChinese},
        {"pt_BR", ge::kLanguageEnglish},
        {"en_GB.UTF-8", ge::kLanguageEnglish},
        {"fr", ge::kLanguageFrench},
        {"it_IT", ge::kLanguageItalian},
        {"de-AT", ge::kLanguageGerman},
        {"es_MX", ge::kLanguageSpanish},
        {"ru_RU.KOI8-R", ge::kLanguageRussian},
        {"ko-KR", ge::kLanguageKorean},
        {"C", ge::kLanguageEnglish},
        {"", ge::kLanguageEnglish},
        {nullptr, ge::kLanguageEnglish},
        {"zhx", ge::kLanguageEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale ? c.locale : "(null)");
        EXPECT_EQ(GEApplication::languageFromLocale(c.locale), c.language);
    }
}

class ScriptedApplication : public GEApplication {
public:
    explicit ScriptedApplication(bool launches) : m_launches(launches) {}
    bool applicationDidFinishLaunching() override {
        // As a launch does: the frame interval starts a display link before the launch knows its fate.
        setAnimationInterval(1.0 / 60);
        return m_launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    bool m_launches;
};

TEST(GEApplication, TheUsersLanguageComesFromTheEnvironment) {
    // By locale convention the three variables cleared below can take precedence over LANG, so a
    // value from the developer's shell could decide the result. The last LANG value stays set in
    // the process afterwards.
    ScriptedApplication application(true);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(application.getCurrentLanguage(), ge::kLanguageChinese);
    ::setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(application.getCurrentLanguage(), ge::kLanguageEnglish);
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(application.getCurrentLanguage(), ge::kLanguageKorean);
}

TEST(GEApplication, TheOneInstanceRegistersItselfForItsLifetime) {
    // Holds as long as no application from another test is still alive.
    EXPECT_EQ(GEApplication::sharedApplication(), nullptr);
    {
        ScriptedApplication application(true);
        EXPECT_EQ(GEApplication::sharedApplication(), &application);
    }
    EXPECT_EQ(GEApplication::sharedApplication(), nullptr);
}

TEST(GEApplication, ASuccessfulLaunchRunsTheDisplayLinkAndAFailedOneStopsIt) {
    ge::GEDisplayLink* link = ge::GEDisplayLink::sharedDisplayLink();
    // The link is shared by the process; without a target, the launches below have no callback to
    // run.
    link->setTarget(nullptr);
    {
        // The block destroys this application before the next one is built, as one instance
        // registers at a time.
        ScriptedApplication failing(false);
        testing::internal::CaptureStdout();
        EXPECT_EQ(failing.run(), 1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("did not finish launching"), std::string::npos);
        // The launch itself started the link through setAnimationInterval, so a stopped link shows
        // that run() undid that.
        EXPECT_FALSE(link->isRunning()) << "a game that did not start must not go on drawing";
    }
    ScriptedApplication launching(true);
    EXPECT_EQ(launching.run(), 0);
    EXPECT_TRUE(link->isRunning());
    // 1/60 of a second is one refresh.
    EXPECT_EQ(link->getFrameInterval(), 1);
    // Keeps the running link from carrying over into later tests.
    link->destroy();
}

} // namespace
