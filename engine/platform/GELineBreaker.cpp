/*
 * Splits a paragraph, given as characters with their pixel advances, into lines that fit a box.
 * The words to keep whole are stored by first character, and each paragraph is first scanned for
 * them to mark the places where a break would cut one. The paragraph is then broken greedily
 * twice, once taking the last allowed place and once preferring phrase ends, and the phrase
 * version wins unless it needs more lines. The words must be set before breaking to have an
 * effect.
 */
#include "platform/GELineBreaker.h"

#include "base/GEString.h"

#include <algorithm>
#include <iterator>

namespace ge {

namespace {

// Far above any line; keeps the widths well inside int.
constexpr long long kMaxWidth = 1LL << 30;

// Characters of scripts written without spaces (CJK ideographs and punctuation, kana, hangul, full-width
// forms): a line may break before and after each of them.
bool isWrittenWithoutSpaces(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation, which must not begin a line: 、。，．！？：；）」』】》〉〕］”’… and the ASCII forms.
const uint32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0xFF09,
                             0x300D, 0x300F, 0x3011, 0x300B, 0x3009, 0x3015, 0xFF3D, 0x201D, 0x2019,
                             0x2026, ',',    '.',    '!',    '?',    ':',    ';',    ')',    ']'};
// Opening punctuation, which must not end a line: （「『【《〈〔［“‘ and the ASCII forms.
const uint32_t kOpening[] = {0xFF08, 0x300C, 0x300E, 0x3010, 0x300A, 0x3008, 0x3014, 0xFF3B, 0x201C, 0x2018, '(', '['};
// The prolonged sound mark of kana: it belongs to the syllable before it and must not begin a line either.
constexpr uint32_t kProlongedSound = 0x30FC;

template <size_t N> bool isOneOf(const uint32_t (&set)[N], uint32_t c) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// The prolonged sound mark is tested apart from kClosing because endsPhrase reads that table too,
// and the mark does not end a phrase.
bool forbidsLineStart(uint32_t c) {
    return isOneOf(kClosing, c) || c == kProlongedSound;
}

bool forbidsLineEnd(uint32_t c) {
    return isOneOf(kOpening, c);
}

// A break after `before` ends a phrase: it follows a space or closing punctuation.
bool endsPhrase(uint32_t before) {
    return GELineBreaker::isSpace(before) || isOneOf(kClosing, before);
}

bool isWordCharacter(uint32_t c) {
    return c >= 0x20 && c != 0x7F && !GELineBreaker::isSpace(c);
}

// Callers sum in long long and narrow only here, so a huge paragraph cannot overflow int; a
// negative sum becomes 0.
int clampedWidth(long long width) {
    return static_cast<int>(std::min(std::max(width, 0LL), kMaxWidth));
}

} // namespace

namespace {

// The characters of `word`; empty when acceptsWord refuses it.
std::u32string wordCharacters(const std::string& word) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(word.data());
    std::u32string characters;
    for (size_t at = 0; at < word.size();) {
        uint32_t c = 0;
        // The decoder moves `at` forward, so the loop has no step of its own. The length is tested
        // before appending, so a 17th character refuses the whole word instead of shortening it.
        if (!geDecodeUtf8(bytes, word.size(), at, c) || !isWordCharacter(c) ||
            characters.size() == GELineBreaker::kMaxWordLength) {
            return std::u32string();
        }
        characters.push_back(c);
    }
    // A single character has no place inside it to protect, so it counts as refused.
    return characters.size() >= 2 ? characters : std::u32string();
}

} // namespace

bool GELineBreaker::acceptsWord(const std::string& word) {
    return !wordCharacters(word).empty();
}

void GELineBreaker::setWords(const std::vector<std::string>& words) {
    m_wordsByFirst.clear();
    m_wordCount = 0;
    for (const std::string& word : words) {
        std::u32string characters = wordCharacters(word);
        if (characters.empty()) {
            continue;
        }
        std::vector<std::u32string>& bucket = m_wordsByFirst[characters[0]];
        // Duplicates are dropped so that m_wordCount stays the number of distinct words.
        if (std::find(bucket.begin(), bucket.end(), characters) == bucket.end()) {
            bucket.push_back(std::move(characters));
            ++m_wordCount;
        }
    }
}

bool GELineBreaker::mayBreakBefore(const uint32_t* text, size_t count, size_t p) {
    if (p == 0 || p >= count) {
        return false;
    }
    const uint32_t before = text[p - 1];
    const uint32_t after = text[p];
    // The prohibitions come first because full-width punctuation also lies in the ranges of
    // isWrittenWithoutSpaces and would otherwise allow a break. Refusing a break before a space
    // puts it after the last space of a run: in "ab  cd" only place 4 qualifies.
    if (isSpace(after) || forbidsLineStart(after) || forbidsLineEnd(before)) {
        return false;
    }
    return isSpace(before) || isWrittenWithoutSpaces(before) || isWrittenWithoutSpaces(after);
}

std::vector<bool> GELineBreaker::placesInsideWords(const uint32_t* text, size_t count) const {
    std::vector<bool> inside(count + 1, false);
    if (m_wordCount == 0) {
        return inside;
    }
    // The last character is not tried as a start, since stored words have at least two characters.
    for (size_t i = 0; i + 1 < count; ++i) {
        const auto found = m_wordsByFirst.find(text[i]);
        if (found == m_wordsByFirst.end()) {
            continue;
        }
        for (const std::u32string& word : found->second) {
            if (word.size() <= count - i && std::equal(word.begin(), word.end(), text + i)) {
                // Only places strictly inside are marked: a word of 3 characters found at 4 marks
                // 5 and 6, leaving 4 and 7 free for breaks. Overlapping words simply add their
                // marks.
                std::fill(inside.begin() + static_cast<std::ptrdiff_t>(i + 1),
                          inside.begin() + static_cast<std::ptrdiff_t>(i + word.size()), true);
            }
        }
    }
    return inside;
}

std::vector<GELineBreaker::Line> GELineBreaker::breakParagraph(const uint32_t* text, const int* advances, size_t count,
                                                               int boxWidth) const {
    if (count == 0 || boxWidth <= 0) {
        long long width = 0;
        for (size_t i = 0; i < count; ++i) {
            width += advances[i];
        }
        return {Line{0, count, clampedWidth(width)}};
    }
    const std::vector<bool> insideWord = placesInsideWords(text, count);
    std::vector<Line> plain = breakWith(text, advances, count, boxWidth, insideWord, Choice::kPlain);
    std::vector<Line> phrased = breakWith(text, advances, count, boxWidth, insideWord, Choice::kPreferPhrases);
    return phrased.size() <= plain.size() ? phrased : plain;
}

std::vector<GELineBreaker::Line> GELineBreaker::breakWith(const uint32_t* text, const int* advances, size_t count,
                                                          int boxWidth, const std::vector<bool>& insideWord,
                                                          Choice choice) const {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < count) {
        // The first character past the box; spaces hang past the edge, as they vanish at a line end.
        size_t overflow = count;
        long long width = 0;
        for (size_t i = start; i < count; ++i) {
            // The first character of a line is accepted whatever its width, so each line takes at
            // least one and the outer loop always advances.
            if (i > start && !isSpace(text[i]) && width + advances[i] > boxWidth) {
                overflow = i;
                break;
            }
            width += advances[i];
        }
        size_t end = count;
        if (overflow < count) {
            size_t phrase = start;
            size_t plain = start;
            size_t inside = start;
            long long before = 0; // the width of [start, p)
            long long trailingSpaces = 0;
            // The scan includes `overflow` itself, because a break there keeps everything that
            // fits. Each candidate stays at `start` until a place is found, which serves as
            // "none", and later places replace earlier ones.
            for (size_t p = start + 1; p <= overflow; ++p) {
                before += advances[p - 1];
                trailingSpaces = isSpace(text[p - 1]) ? trailingSpaces + advances[p - 1] : 0;
                if (!mayBreakBefore(text, count, p)) {
                    continue;
                }
                if (insideWord[p]) {
                    inside = p;
                    continue;
                }
                plain = p;
                // Trailing spaces don't count towards the half-box minimum. In a box of 100, a
                // phrase measuring 60 with a 10 pixel space at its end has 50 of ink and just
                // qualifies; 58 with the same space does not.
                if (endsPhrase(text[p - 1]) && 2 * (before - trailingSpaces) >= boxWidth) {
                    phrase = p;
                }
            }
            if (choice == Choice::kPreferPhrases && phrase > start) {
                end = phrase;
            } else if (plain > start) {
                end = plain;
            } else if (inside > start) {
                end = inside;
            } else {
                end = overflow;
                // If character 5 is the first that does not fit and is a full stop, the line ends
                // at 4, so character 4 moves down with it. The test on `end - 1` keeps at least
                // one character on the line.
                if (end - 1 > start && (forbidsLineStart(text[end]) || forbidsLineEnd(text[end - 1]))) {
                    --end;
                }
            }
        }
        // `end` stays untouched, as the next line starts from it; only the reported line loses its
        // spaces. A line of nothing but spaces becomes empty with width 0.
        size_t lineEnd = end;
        while (lineEnd > start && isSpace(text[lineEnd - 1])) {
            --lineEnd;
        }
        long long lineWidth = 0;
        for (size_t i = start; i < lineEnd; ++i) {
            lineWidth += advances[i];
        }
        lines.push_back(Line{start, lineEnd, clampedWidth(lineWidth)});
        start = end;
        while (start < count && isSpace(text[start])) {
            ++start;
        }
    }
    return lines;
}

} // namespace ge
