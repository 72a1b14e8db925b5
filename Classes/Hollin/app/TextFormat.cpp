/*
 * Formats a text with printf conversions only after checking that those conversions match the
 * arguments. formatChecked first has scanConversions split the format into conversions, then
 * compares their number and kinds with the arguments, and on a mismatch returns the format
 * untouched. Otherwise it walks the conversions from left to right, copying the stretches between
 * them through literal and printing each conversion alone through printOne. formatText does the
 * same for a language text looked up by id.
 */
#include "app/TextFormat.h"

#include "app/LanguageText.h"

#include "Log.h"
#include "StringUtils.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One conversion of a format: where it starts and ends in the text and the argument kind it takes.
struct Conversion {
    // Half-open range: in "You got %d crystals" begin is 8, the percent sign, and end is 10, just
    // past the letter.
    std::size_t begin;
    std::size_t end;
    TextArg::Kind kind;
};

// The conversions of `format`, or false when one of them is not allowed.
bool scanConversions(const std::string& format, std::vector<Conversion>& conversions) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        const std::size_t begin = i++;
        // The index already stands on the second percent sign, so the loop's step passes it and it
        // cannot open a conversion.
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr)
            ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                ++i;
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l'))
            ++i;
        // The text ends before a conversion letter, as in "50%", so the whole format is refused.
        if (i >= format.size())
            return false;
        const char letter = format[i];
        TextArg::Kind kind;
        if (std::strchr("diuxXoc", letter) != nullptr)
            kind = TextArg::kInteger;
        else if (std::strchr("fFeEgG", letter) != nullptr)
            kind = TextArg::kReal;
        else if (letter == 's')
            kind = TextArg::kText;
        else
            return false;
        conversions.push_back(Conversion{begin, i + 1, kind});
    }
    return true;
}

// One conversion printed with its argument. Length letters are dropped: the argument is passed as
// the type the letter alone names (int, double, const char*).
std::string printOne(const std::string& spec, const TextArg& arg) {
    std::string clean;
    for (char c : spec) {
        if (c != 'h' && c != 'l')
            clean += c;
    }
    switch (arg.kind()) {
    case TextArg::kInteger:
        return GK::stringFormat(clean.c_str(), arg.integer());
    case TextArg::kReal:
        return GK::stringFormat(clean.c_str(), arg.real());
    case TextArg::kText:
        return GK::stringFormat(clean.c_str(), arg.text().c_str());
    }
    return std::string();
}

// The text between two conversions, "%%" as one percent sign.
std::string literal(const std::string& format, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += format[i];
        // scanConversions accepted the format, so a percent sign met here is the first of a pair;
        // the second is skipped.
        if (format[i] == '%')
            ++i;
    }
    return text;
}

} // namespace

std::string formatChecked(const std::string& format, std::initializer_list<TextArg> args) {
    std::vector<Conversion> conversions;
    bool fits = scanConversions(format, conversions) && conversions.size() == args.size();
    // Kinds are compared only once the counts agree, which keeps the index inside args.
    for (std::size_t n = 0; fits && n < conversions.size(); ++n)
        fits = conversions[n].kind == args.begin()[n].kind();
    if (!fits) {
        GK_LOG_ERROR(GK::stringFormat("The text \"%s\" does not take the %zu argument(s) given; shown as it stands",
                                      format.c_str(), args.size()),
                     "game.app");
        return format;
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t n = 0; n < conversions.size(); ++n) {
        out += literal(format, from, conversions[n].begin);
        out +=
            printOne(format.substr(conversions[n].begin, conversions[n].end - conversions[n].begin), args.begin()[n]);
        // The next literal stretch starts after this conversion; after the last one it runs to the
        // end of the text.
        from = conversions[n].end;
    }
    return out + literal(format, from, format.size());
}

std::string formatText(unsigned textId, std::initializer_list<TextArg> args) {
    return formatChecked(LanguageText::getInstance()->getText(textId), args);
}
