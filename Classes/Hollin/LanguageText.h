#pragma once
// LanguageText: the texts of the current language by numeric id. Description values written "@N"
// stand for text N and are replaced while descriptions are read. One instance, created empty on
// first use and kept for the process; the game fills it when it loads a language.

#include <map>
#include <string>

class LanguageText {
public:
    static LanguageText* getInstance();

    // For a text of at least two characters starting with "@", the decimal number after it
    // (conversion stops at the first non-digit); 0 when the text is shorter, does not start with
    // "@", or the number is below 1.
    static unsigned parseTextId(const std::string& text);

    // The text loaded for `id`; an id without text gives the text of id 0, which is empty unless
    // the language defines it.
    std::string getText(unsigned id);

    // Sets the text of one id, replacing any earlier text.
    void setText(unsigned id, const std::string& text);
    // Forgets every text (before another language is loaded).
    void clear();

private:
    LanguageText() = default;

    std::map<unsigned, std::string> m_texts;
};
