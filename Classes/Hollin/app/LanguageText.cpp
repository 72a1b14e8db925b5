#include "app/LanguageText.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"

#include <climits>

namespace {

// The id in an attribute name: the decimal digits after its first character, 0 when there are
// none. False for a name of one character and for a number beyond the id range.
bool textIdOfName(const std::string& name, unsigned* id) {
    if (name.size() < 2) {
        return false;
    }
    unsigned long long value = 0;
    for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(name[i] - '0');
        if (value > UINT_MAX) {
            return false;
        }
    }
    *id = static_cast<unsigned>(value);
    return true;
}

} // namespace

LanguageText* LanguageText::getInstance() {
    static LanguageText instance;
    return &instance;
}

void LanguageText::setDirectory(const std::string& directory) {
    m_directory = directory;
    if (!m_directory.empty()) {
        GK::toForwardSlashes(m_directory, true);
    }
}

bool LanguageText::setLanguage(const std::string& name) {
    if (!load(name, m_directory + name + ".lang")) {
        return false;
    }
    m_language = name;
    return true;
}

bool LanguageText::load(const std::string& name, const std::string& path) {
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (!root) {
        return false;
    }
    if (!root->isType("InternalationText")) {
        GK_LOG_ERROR(GK::stringFormat("Language file %s has no InternalationText root", path.c_str()), "game.app");
        return false;
    }
    // A text written after its language's block has closed belongs to no language: it is never shown,
    // and the file says so rather than leaving the screens to show text 0 in its place.
    for (const auto& attribute : root->attributes) {
        if (!attribute.first.empty() && attribute.first[0] == '@') {
            GK_LOG_ERROR(GK::stringFormat("Language file %s: text %s stands outside every language's block and "
                                          "is not read",
                                          path.c_str(), attribute.first.c_str()),
                         "game.app");
        }
    }
    std::map<unsigned, std::string> texts;
    for (const auto& child : root->children) {
        if (child->type != name) {
            continue;
        }
        for (const auto& attribute : child->attributes) {
            // "name" names the object (the reader gives every unnamed object one); it is no text, and
            // read as one it would replace text 0, the text of every missing id.
            unsigned id = 0;
            if (attribute.first != "name" && textIdOfName(attribute.first, &id)) {
                texts[id] = attribute.second;
            }
        }
        break;
    }
    m_texts.swap(texts);
    return true;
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
