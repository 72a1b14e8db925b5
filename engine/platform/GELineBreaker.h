#pragma once
// Where a paragraph of text breaks into lines inside a box: the rule the text rasteriser wraps with,
// kept apart from fonts so that it can be read and tested on plain advances. Text in a script written
// without spaces (Chinese, Japanese) may break between any two characters; a language lends the breaker
// its words that a line keeps whole (setWords), so that "水晶" never ends one line with "水" and starts
// the next with "晶" while the line can break elsewhere. The breaker owns a copy of the words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ge {

class GELineBreaker {
public:
    // One line of a paragraph: characters [begin, end) with their advances summed in `width`. Spaces
    // that end a line are left out of it, and the next line starts after them.
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        int width = 0;
    };

    // Whether `c` is a space: a line's end leaves spaces out, and the text rasteriser draws none.
    static bool isSpace(uint32_t c) { return c == ' ' || c == 0x3000; }

    // The longest word kept whole, in characters; longer words are skipped.
    static constexpr size_t kMaxWordLength = 16;

    // Whether `word` can be kept whole: valid UTF-8 of two to kMaxWordLength characters, none of them a
    // space or a control character.
    static bool acceptsWord(const std::string& word);
    // Replaces the words kept whole by `words` (UTF-8); a word acceptsWord refuses is skipped.
    void setWords(const std::vector<std::string>& words);
    // How many distinct words are kept whole.
    size_t wordCount() const { return m_wordCount; }

    // The lines of one paragraph of `count` characters (`text`) with their advances in pixels
    // (`advances`) in a box `boxWidth` pixels wide (0 or less: one line, spaces kept). A paragraph without
    // characters gives one empty line. A line breaks:
    //  - after a space, or after punctuation that closes a phrase (，。：；！？、 and their ASCII forms,
    //    closing brackets), in preference to any other place, as long as no line is added by it and the
    //    line keeps at least half the box;
    //  - else at the last place that fits and is allowed: after a space, or before or after a character
    //    of a script without spaces; never before a space or closing punctuation, never after opening
    //    punctuation, and never inside a word kept whole;
    //  - else inside a word kept whole, when nothing else before the word fits (the word alone is wider
    //    than the box, or starts the line);
    //  - else before the first character that does not fit, or one character earlier when that one is
    //    closing punctuation, so that a word wider than the box is cut rather than lost.
    std::vector<Line> breakParagraph(const uint32_t* text, const int* advances, size_t count, int boxWidth) const;

    // Whether a line may break before character `p` of `text` (0 < p < count) under the rule above,
    // leaving the words kept whole aside.
    static bool mayBreakBefore(const uint32_t* text, size_t count, size_t p);
    // For each place 0..count, whether it lies strictly inside an occurrence of a word kept whole.
    std::vector<bool> placesInsideWords(const uint32_t* text, size_t count) const;

private:
    enum class Choice { kPreferPhrases, kPlain };
    std::vector<Line> breakWith(const uint32_t* text, const int* advances, size_t count, int boxWidth,
                                const std::vector<bool>& insideWord, Choice choice) const;

    // The words by their first character, each as its characters.
    std::unordered_map<uint32_t, std::vector<std::u32string>> m_wordsByFirst;
    size_t m_wordCount = 0;
};

} // namespace ge
