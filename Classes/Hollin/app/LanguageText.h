#pragma once
// LanguageText: the texts of the current language by numeric id, read from the language file
// "<directory><language>.lang". Description values written "@N" stand for text N: the game registers
// getText as the library's text look-up (app/LibraryLookups.h), so they are replaced while
// descriptions are read. One instance, created empty on first use and kept for the process.

#include <map>
#include <string>

class LanguageText {
public:
    static LanguageText* getInstance();

    // The folder of the language files; backslashes become "/" and a non-empty folder ends in "/".
    void setDirectory(const std::string& directory);
    const std::string& getDirectory() const { return m_directory; }
    // The language whose texts are loaded; empty before the first successful load.
    const std::string& getLanguage() const { return m_language; }

    // Loads directory + name + ".lang". On success the texts and the language name are replaced; on
    // failure both stay as they were.
    bool setLanguage(const std::string& name);
    // Reads the language file at `path`: a CD text whose root has the type "InternalationText" and
    // whose first child of type `name` holds the texts, one attribute per text ("@<id>" = text,
    // taken in ascending order of the names; the object's "name" is no text). An unreadable file or another root type
    // gives false and keeps the texts; a file without a child of that name gives true and no texts.
    bool load(const std::string& name, const std::string& path);

    // The text loaded for `id`; an id without text gives the text of id 0, which is empty unless
    // the language defines it.
    std::string getText(unsigned id);

    // Sets the text of one id, replacing any earlier text.
    void setText(unsigned id, const std::string& text);
    // Forgets every text (the language name stays).
    void clear();

private:
    LanguageText() = default;

    std::string m_language;
    std::string m_directory;
    std::map<unsigned, std::string> m_texts;
};
