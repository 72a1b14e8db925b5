/*
 * Registers the application object, drives its launch and works out the user's language. run()
 * calls the game's launch first and starts the shared display link only when that succeeds, then
 * returns at once: frames come later from the host's calls to the link. Language detection reduces
 * a locale name to its lower-case language code and looks it up in a fixed table, with English for
 * whatever the table lacks.
 */
#include "platform/GEApplication.h"

#include "base/GELog.h"
#include "platform/GEDisplayLink.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ge {

namespace {

GEApplication* s_sharedApplication = nullptr;

} // namespace

GEApplication::GEApplication() {
    // A later instance replaces an earlier one here, which is why the destructor clears the
    // pointer only when it still names the object being destroyed.
    s_sharedApplication = this;
}

GEApplication::~GEApplication() {
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

GEApplication* GEApplication::sharedApplication() {
    return s_sharedApplication;
}

int GEApplication::run() {
    if (!applicationDidFinishLaunching()) {
        // The launch may already have started a link (through the frame interval); a game that did not
        // start must not go on drawing empty frames.
        GEDisplayLink::sharedDisplayLink()->destroy();
        GELog("The application did not finish launching");
        return 1;
    }
    // Has no effect on a link that the launch already started through setAnimationInterval.
    GEDisplayLink::sharedDisplayLink()->startMainLoop();
    return 0;
}

void GEApplication::setAnimationInterval(double interval) {
    GEDisplayLink::sharedDisplayLink()->setAnimationInterval(interval);
}

geLanguageType GEApplication::languageFromLocale(const char* locale) {
    if (!locale) {
        return kLanguageEnglish;
    }
    // strcspn gives the whole length when no separator occurs, so "fr" and "fr_FR.UTF-8" both
    // leave "fr".
    std::string code(locale, std::strcspn(locale, "-_."));
    for (char& c : code) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct {
        const char* code;
        geLanguageType language;
    } kLanguages[] = {
        {"zh", kLanguageChinese}, {"en", kLanguageEnglish}, {"fr", kLanguageFrench},  {"it", kLanguageItalian},
        {"de", kLanguageGerman},  {"es", kLanguageSpanish}, {"ru", kLanguageRussian}, {"ko", kLanguageKorean},
    };
    for (const auto& entry : kLanguages) {
        if (code == entry.code) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

geLanguageType GEApplication::getCurrentLanguage() {
    // SDL returns one allocated block that also holds the strings, ended by an entry with a null
    // language. The language is therefore worked out before the block is freed. Only the first
    // entry counts: a user who prefers Portuguese, then French, gets English.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales && locales[0].language) {
        geLanguageType language = languageFromLocale(locales[0].language);
        SDL_free(locales);
        return language;
    }
    SDL_free(locales);
    // getenv returns null when LANG is not set, and languageFromLocale turns that into English.
    return languageFromLocale(std::getenv("LANG"));
}

} // namespace ge
