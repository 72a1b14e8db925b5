#pragma once
// GEApplication: the engine's application object. The game's AppDelegate derives from it; its one
// instance registers itself on construction (a static object built before main) and is reached
// through sharedApplication(). run() launches the game and starts the display link; the host owns
// the window, the event loop and the instance's lifetime.

namespace ge {

enum geLanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese = 1,
    kLanguageFrench = 2,
    kLanguageItalian = 3,
    kLanguageGerman = 4,
    kLanguageSpanish = 5,
    kLanguageRussian = 6,
    kLanguageKorean = 7,
};

// The device families the game tells apart; a desktop counts as a phone.
enum TargetPlatform {
    kTargetIphone = 4,
    kTargetIpad = 5,
};

// What the game's application implements: the launch and the two life-cycle steps.
class GEApplicationProtocol {
public:
    virtual ~GEApplicationProtocol() = default;

    // Prepares the engine and starts the first scene; false when the game could not start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Frame interval of the display link in seconds.
    virtual void setAnimationInterval(double interval) = 0;
    virtual geLanguageType getCurrentLanguage() = 0;
    virtual TargetPlatform getTargetPlatform() = 0;
};

class GEApplication : public GEApplicationProtocol {
public:
    GEApplication();
    ~GEApplication() override;
    GEApplication(const GEApplication&) = delete;
    GEApplication& operator=(const GEApplication&) = delete;

    // The registered instance, or null before one is built.
    static GEApplication* sharedApplication();

    // Launches the game; on success starts the display link's main loop and returns 0. A failed
    // launch is logged, leaves no display link running, and returns 1.
    int run();

    // The display link fires every round(interval x 60) refreshes (at least 1).
    void setAnimationInterval(double interval) override;
    // The user's first preferred language (SDL's preferred locales, else $LANG), English when it is
    // none of the eight the game has.
    geLanguageType getCurrentLanguage() override;
    TargetPlatform getTargetPlatform() override { return kTargetIphone; }

    // The language of a locale name such as "zh-Hans-CN", "pt_BR" or "fr_FR.UTF-8": only the code
    // before the first "-", "_" or "." counts, case-insensitively.
    static geLanguageType languageFromLocale(const char* locale);
};

} // namespace ge
