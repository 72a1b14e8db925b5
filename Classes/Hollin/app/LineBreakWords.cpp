/*
 * Finds a language's word list, checks it and hands the outcome to the text rasteriser. lend
 * drives the rest: pathFor names the file, read parses it, and the words it yields, even none, are
 * passed on. A list is taken whole or not at all.
 */
#include "app/LineBreakWords.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"
#include "platform/GELineBreaker.h"
#include "platform/GETextRasterizer.h"

#include <sys/stat.h>

namespace {

const char* const kTag = "game.app";

} // namespace

namespace LineBreakWords {

std::string pathFor(const std::string& directory, const std::string& language) {
    return directory + language + ".words";
}

bool read(const std::string& path, std::vector<std::string>& words) {
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("The word list %s cannot be read", path.c_str()), kTag);
        return false;
    }
    if (!root->isType("LineBreakWords")) {
        GK_LOG_ERROR(GK::stringFormat("The word list %s has no LineBreakWords root", path.c_str()), kTag);
        return false;
    }
    // Words gather here and reach the caller through the swap at the end, so a list refused
    // halfway changes nothing outside.
    std::vector<std::string> found;
    std::vector<std::string> groupWords;
    for (const auto& [key, group] : root->attributes) {
        // The object's own name is stored among the attributes; read as a group it would add words
        // nobody listed.
        if (key == "name") {
            continue;
        }
        GK::split(groupWords, group, " \t", 0);
        for (const std::string& word : groupWords) {
            // One unfit word refuses the whole list. The message shows at most 64 bytes of it,
            // since a refused word may be of any length.
            if (!ge::GELineBreaker::acceptsWord(word)) {
                GK_LOG_ERROR(GK::stringFormat("The word list %s has a word that cannot be kept whole in %s: \"%.64s\" "
                                              "(2 to %zu characters of UTF-8, no control characters)",
                                              path.c_str(), key.c_str(), word.c_str(),
                                              ge::GELineBreaker::kMaxWordLength),
                             kTag);
                return false;
            }
            // Tested before the push, so 4096 words pass and one more fails. A word listed twice
            // counts twice.
            if (found.size() == kMaxWords) {
                GK_LOG_ERROR(GK::stringFormat("The word list %s holds more than %zu words", path.c_str(), kMaxWords),
                             kTag);
                return false;
            }
            found.push_back(word);
        }
    }
    if (found.empty()) {
        GK_LOG_ERROR(GK::stringFormat("The word list %s holds no word", path.c_str()), kTag);
        return false;
    }
    words.swap(found);
    return true;
}

size_t lend(const std::string& directory, const std::string& language) {
    ge::GETextRasterizer* rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
    if (rasterizer == nullptr) {
        return 0;
    }
    const std::string path = pathFor(directory, language);
    const std::string fullPath = ge::GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(path.c_str());
    struct stat info;
    std::vector<std::string> words;
    // Tells a missing list, which is normal and logged as information, from one that exists but
    // fails to read; read alone would log an error for both. stat needs the full path, while read
    // takes the resource path.
    if (::stat(fullPath.c_str(), &info) != 0) {
        GK_LOG_INFO(GK::stringFormat("%s has no word list (%s): its lines break wherever its script allows",
                                     language.c_str(), path.c_str()),
                    kTag);
    } else if (!read(path, words)) {
        GK_LOG_ERROR(GK::stringFormat("The word list of %s is ignored: its lines break wherever its script allows",
                                      language.c_str()),
                     kTag);
    }
    // Also reached without a list or after a failed read. `words` is then still empty, and passing
    // it on keeps the previous language's words from being lent for this one.
    rasterizer->setWordsKeptWhole(words);
    return rasterizer->wordsKeptWhole();
}

} // namespace LineBreakWords
