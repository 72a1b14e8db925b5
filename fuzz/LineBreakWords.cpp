// Fuzz entry: the bytes as a language's word list, read the way the game reads "lang/<language>.words",
// then the bytes themselves, as text, broken into lines in boxes of a few widths with the words read
// (or none when the list is refused) kept whole.

#include "app/LineBreakWords.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEString.h"
#include "platform/GELineBreaker.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("linebreakwords", ".words");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    std::vector<std::string> words;
    ge::GELineBreaker breaker;
    if (LineBreakWords::read(path, words)) {
        breaker.setWords(words);
    }
    std::vector<uint32_t> text;
    std::vector<int> advances;
    for (size_t at = 0; at < size;) {
        const size_t from = at;
        uint32_t c = 0;
        if (!ge::geDecodeUtf8(data, size, at, c)) {
            c = 0xFFFD;
        }
        text.push_back(c);
        advances.push_back(static_cast<int>(data[from] % 31));
    }
    for (int boxWidth : {0, 1, 17, 200}) {
        const std::vector<ge::GELineBreaker::Line> lines =
            breaker.breakParagraph(text.data(), advances.data(), text.size(), boxWidth);
        size_t previousEnd = 0;
        for (const ge::GELineBreaker::Line& line : lines) {
            if (line.begin < previousEnd || line.end < line.begin || line.end > text.size()) {
                __builtin_trap();
            }
            previousEnd = line.end;
        }
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
