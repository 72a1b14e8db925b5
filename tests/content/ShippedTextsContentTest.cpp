// Every text of the language files and of the tables the game shows arrives whole through the CD reader,
// in both languages: each attribute read from the built data folder equals what its source line holds
// after "=" (a language reference "@N" replaced by text N of the language), so a ";" inside a text, and
// any other punctuation, is kept; and the language table hands out each text as written.
#include "ContentTestSupport.h"

#include "ObjectCD.h"
#include "app/LanguageText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shippedtexts {

// One "key=value" line of a CD source, found by the plainest reading: whole lines, those whose first
// character past the indent is ";" are comments; `where` is the path of child indexes down to its object.
struct SourceText {
    int line = 0;
    std::vector<size_t> where;
    std::string key;
    std::string value;
};

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<SourceText> sourceTexts(const std::string& source) {
    std::vector<SourceText> texts;
    std::ifstream in(contenttest::sourcePath(source), std::ios::binary);
    std::vector<size_t> where;    // the child indexes of the open objects below the root
    std::vector<size_t> children; // how many children each open object has had so far
    int lineNumber = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';') {
            continue;
        }
        if (text.rfind("<begin=", 0) == 0) {
            if (!children.empty()) {
                where.push_back(children.back()++);
            }
            children.push_back(0);
            continue;
        }
        if (text == "<end>") {
            children.pop_back();
            if (!where.empty()) {
                where.pop_back();
            }
            continue;
        }
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            texts.push_back({lineNumber, where, text.substr(0, equals), trimmed(text.substr(equals + 1))});
        }
    }
    return texts;
}

// What the reader must deliver for a source value: the value, or text N for a reference "@N" (N >= 1).
std::string expectedText(const std::string& value) {
    if (value.size() >= 2 && value[0] == '@' && std::isdigit(static_cast<unsigned char>(value[1]))) {
        const long id = std::strtol(value.c_str() + 1, nullptr, 10);
        if (id >= 1) {
            return LanguageText::getInstance()->getText(static_cast<unsigned>(id));
        }
    }
    return value;
}

bool hasPunctuation(const std::string& text) {
    for (unsigned char c : text) {
        if (std::ispunct(c)) {
            return true;
        }
    }
    return false;
}

class ShippedTextsContentTest : public contenttest::BuiltTextsTest {
protected:
    // Every attribute line of `source` against the tree the reader makes of the built file; counts the
    // texts that hold punctuation and those that hold a ";".
    void expectWhole(const std::string& source) {
        SCOPED_TRACE(source + " in " + LanguageText::getInstance()->getLanguage());
        GK::OwnedCD tree(GK::loadCDFile(source.c_str(), 0));
        ASSERT_NE(tree, nullptr);
        for (const SourceText& text : sourceTexts(source)) {
            const GK::ObjectCD* node = tree.get();
            for (size_t index : text.where) {
                ASSERT_LT(index, node->children.size()) << "line " << text.line;
                node = node->children[index].get();
            }
            const auto read = node->attributes.find(text.key);
            ASSERT_NE(read, node->attributes.end()) << "line " << text.line << ": " << text.key;
            const std::string expected = expectedText(text.value);
            EXPECT_EQ(read->second, expected) << "line " << text.line << ": " << text.key;
            punctuated += hasPunctuation(expected) ? 1 : 0;
            semicolons += expected.find(';') != std::string::npos ? 1 : 0;
        }
    }

    int punctuated = 0;
    int semicolons = 0;
};

TEST_F(ShippedTextsContentTest, EveryTextOfTheLanguagesAndTablesArrivesWhole) {
    static const char* const kLanguages[] = {"English", "Chinese"};
    static const char* const kTables[] = {"cfg/map.data", "cfg/game.data", "cfg/card.cfg", "cfg/store_appstore.cfg",
                                          "cfg/game.cfg"};
    for (const char* language : kLanguages) {
        // The reader puts the texts of the language in while it reads, as after a change of language.
        GK::clearCDCache();
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage(language)) << language;
        const std::string file = std::string("lang/") + language + ".lang";
        expectWhole(file);
        for (const SourceText& text : sourceTexts(file)) {
            const unsigned id = static_cast<unsigned>(std::strtoul(text.key.c_str() + 1, nullptr, 10));
            EXPECT_EQ(LanguageText::getInstance()->getText(id), text.value) << file << " line " << text.line;
        }
        for (const char* table : kTables) {
            expectWhole(table);
        }
    }
    EXPECT_GT(punctuated, 100) << "the texts checked hold punctuation";
    EXPECT_GE(semicolons, 3) << "among them the level texts that hold a semicolon";
}

} // namespace shippedtexts
