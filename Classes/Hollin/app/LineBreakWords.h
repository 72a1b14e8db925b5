#pragma once
// LineBreakWords: the words of a language that a line of text keeps whole, read from "<language>.words"
// in the folder of the language files and lent to the engine's text rasteriser
// (ge::GETextRasterizer::setWordsKeptWhole), so that a label in Chinese breaks its lines between words,
// never inside one while it can break elsewhere. The game lends them whenever it loads a language; a
// language without a word list lends none.

#include <cstddef>
#include <string>
#include <vector>

namespace LineBreakWords {

// The most words a list may hold.
constexpr size_t kMaxWords = 4096;

// The word list of `language` in the language folder `directory` ("lang/" gives "lang/Chinese.words").
std::string pathFor(const std::string& directory, const std::string& language);

// Reads the word list at the resource path `path`: a CD text whose root has the type "LineBreakWords" and
// whose attributes (its "name" aside) each hold a group of words separated by blanks. False (logged), with
// `words` untouched, when the file cannot be read or parsed, has another root, holds no word or more than
// kMaxWords, or a word the rasteriser cannot keep whole (one character, more than sixteen, a control
// character, text that is not UTF-8).
bool read(const std::string& path, std::vector<std::string>& words);

// Lends the rasteriser the words of `language` from `directory`: those of its word list, or none when the
// language has no list or its list cannot be read (logged). Returns the number of words lent.
size_t lend(const std::string& directory, const std::string& language);

} // namespace LineBreakWords
