/*
 * Draws a random tip by adding a remainder of std::rand to the first id of a block of consecutive
 * language texts.
 */
#include "GameLib.h"

#include "LanguageText.h"

#include <cstdlib>

namespace {

// With 51 tips the ids run from 10050 to 10100.
constexpr unsigned kFirstLoadingTip = 10050;
constexpr int kLoadingTipCount = 51;
constexpr unsigned kFirstNotifyTip = 10191;
constexpr int kNotifyTipCount = 10;

} // namespace

GameLib* GameLib::getInstance() {
    static GameLib instance;
    return &instance;
}

std::string GameLib::randomLoadingTip() {
    m_loadingTip = LanguageText::getInstance()->getText(kFirstLoadingTip + std::rand() % kLoadingTipCount);
    return m_loadingTip;
}

std::string GameLib::randomNotifyTip() {
    return LanguageText::getInstance()->getText(kFirstNotifyTip + std::rand() % kNotifyTipCount);
}
