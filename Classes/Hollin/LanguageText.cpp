/*
 * Keeps the texts in one map by id, with id 0 as the fallback for ids without a text.
 */
#include "LanguageText.h"

#include "StringUtils.h"

LanguageText* LanguageText::getInstance() {
    static LanguageText instance;
    return &instance;
}

unsigned LanguageText::parseTextId(const std::string& text) {
    if (text.size() < 2 || text[0] != '@') {
        return 0;
    }
    int number = GK::toInt(text.c_str() + 1);
    return number < 1 ? 0 : static_cast<unsigned>(number);
}

std::string LanguageText::getText(unsigned id) {
    auto found = m_texts.find(id);
    if (found != m_texts.end()) {
        return found->second;
    }
    // Inserts an empty text for id 0 when there is none, which is why this method is not const.
    return m_texts[0];
}

void LanguageText::setText(unsigned id, const std::string& text) {
    m_texts[id] = text;
}

void LanguageText::clear() {
    m_texts.clear();
}
