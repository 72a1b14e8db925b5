#include "LanguageText.h"

#include <climits>
#include <cstdlib>

LanguageText* LanguageText::getInstance() {
    static LanguageText instance;
    return &instance;
}

unsigned LanguageText::parseTextId(const std::string& text) {
    if (text.size() < 2 || text[0] != '@') {
        return 0;
    }
    long number = std::strtol(text.c_str() + 1, nullptr, 10);
    if (number < 1) {
        return 0;
    }
    return number > static_cast<long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(number);
}

std::string LanguageText::getText(unsigned id) {
    auto found = m_texts.find(id);
    if (found != m_texts.end()) {
        return found->second;
    }
    return m_texts[0];
}

void LanguageText::setText(unsigned id, const std::string& text) {
    m_texts[id] = text;
}

void LanguageText::clear() {
    m_texts.clear();
}
