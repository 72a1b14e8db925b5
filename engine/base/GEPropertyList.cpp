/*
 * Reads XML property lists, from a path or a buffer, into a tree of GEPlistValue. Both entry
 * points make a fresh parser context, let libxml2 build the document and pass the two to
 * parseWith, which takes over the document and turns away entity declarations and failed parses.
 * convertDocument then finds the value element, and PlistBuilder walks it recursively, keeping
 * strings as written and giving numbers one normalised spelling. The caller's root is assigned
 * only once the whole tree has converted, so a failed read leaves it as it was.
 */
#include "base/GEPropertyList.h"

#include "base/GELog.h"
#include "base/GEXmlParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ge {

namespace {

// libxml2 refuses documents nested deeper than 256 elements, which bounds the recursion below.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct DocFreer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFreer {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using DocHandle = std::unique_ptr<xmlDoc, DocFreer>;
using ContextHandle = std::unique_ptr<xmlParserCtxt, ContextFreer>;

bool isNamed(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Starts with the node itself, so a caller that wants the following element passes node->next.
// White space and comments between elements are nodes of their own and are skipped here.
const xmlNode* nextElement(const xmlNode* node) {
    while (node && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

// xmlNodeGetContent returns a new buffer that the caller must free, hence the copy before xmlFree.
// Nothing is trimmed, so a <string> keeps its outer white space.
std::string textOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The digits after "0x" as a decimal text; false when they are not all hexadecimal or the value does
// not fit in 64 bits.
bool hexadecimalToDecimal(const std::string& digits, std::string& out) {
    if (digits.empty()) {
        return false;
    }
    unsigned long long value = 0;
    for (char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // A value above this has one of its top four bits set, which the shift below would push
        // out. Leading zeros cost nothing: the limit is sixteen significant digits.
        if (value > (ULLONG_MAX >> 4)) {
            return false;
        }
        value = (value << 4) | static_cast<unsigned long long>(digit);
    }
    out = std::to_string(value);
    return true;
}

// "+007" → "7", "-0" → "0", "0x1e" → "30"; false when the text is not a decimal or hexadecimal integer.
bool normaliseInteger(const std::string& raw, std::string& out) {
    std::string text = trimmed(raw);
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size()) {
        return false;
    }
    // At least one character must follow the prefix; a bare "0x" goes on to the decimal check and
    // fails there at the x.
    if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        std::string magnitude;
        if (!hexadecimalToDecimal(text.substr(at + 2), magnitude)) {
            return false;
        }
        out = negative && magnitude != "0" ? "-" + magnitude : magnitude;
        return true;
    }
    // Decimal digits are checked but stay text, so a decimal integer of any length passes, unlike
    // a hexadecimal one.
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // In "-0007" the search starts after the sign and finds the 7 at index 4, giving "-7". Finding
    // nothing means all zeros, and the sign is dropped too.
    size_t firstSignificant = text.find_first_not_of('0', at);
    if (firstSignificant == std::string::npos) {
        out = "0";
        return true;
    }
    out = (negative ? "-" : "") + text.substr(firstSignificant);
    return true;
}

// The shortest text that reads back as the same double: "2.0" → "2", "0.50" → "0.5".
bool normaliseReal(const std::string& raw, std::string& out) {
    std::string text = trimmed(raw);
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so trailing text ("1.5x") and text
    // without a number both leave `end` short of the terminator.
    if (*end != '\0') {
        return false;
    }
    // NaN is split off first: it does not even equal itself, so the read-back test below could not
    // recognise it.
    if (std::isnan(value)) {
        out = "nan";
        return true;
    }
    // Also reached by a number too large for a double, such as 1e999, which strtod turns into
    // infinity.
    if (std::isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
        return true;
    }
    char buffer[64];
    // Whole numbers below this bound are written without an exponent: 1200000 stays "1200000",
    // where the loop below would settle on "1.2e+06". Negative zero equals 0 and is replaced, so
    // it prints as "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof(buffer), "%.0f", value == 0 ? 0.0 : value);
        out = buffer;
        return true;
    }
    // Adds digits until the text reads back equal: 0.25 gives "0.2" at one digit, which fails,
    // then "0.25" at two. Seventeen significant digits are enough for every IEEE double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    out = buffer;
    return true;
}

// Converts the elements of one document. convert picks the type from the tag, and the two
// container converters call it back for each child, so a malformed value at any depth fails the
// whole conversion. Just the pointer to the name is kept, so the name must outlive the builder.
class PlistBuilder {
public:
    explicit PlistBuilder(const char* name) : m_name(name ? name : "(memory)") {}

    // Converts one value element. `kept` is false (without an error) for a value the engine does not
    // use; the result is false for a malformed value.
    bool convert(const xmlNode* node, GEPlistValue& value, bool& kept) {
        // Only data and date clear this, and they still return true, which lets a container skip
        // the value without failing.
        kept = true;
        const char* tag = reinterpret_cast<const char*>(node->name);
        if (isNamed(node, "dict")) {
            value.type = GEPlistValue::Type::Dictionary;
            return convertDictionary(node, value);
        }
        if (isNamed(node, "array")) {
            value.type = GEPlistValue::Type::Array;
            return convertArray(node, value);
        }
        if (isNamed(node, "string")) {
            value.type = GEPlistValue::Type::String;
            value.text = textOf(node);
            return true;
        }
        if (isNamed(node, "integer")) {
            value.type = GEPlistValue::Type::Integer;
            return checked(normaliseInteger(textOf(node), value.text), node, "integer");
        }
        if (isNamed(node, "real")) {
            value.type = GEPlistValue::Type::Real;
            return checked(normaliseReal(textOf(node), value.text), node, "real");
        }
        if (isNamed(node, "true") || isNamed(node, "false")) {
            value.type = GEPlistValue::Type::Boolean;
            value.text = isNamed(node, "true") ? "1" : "0";
            return true;
        }
        if (isNamed(node, "data") || isNamed(node, "date")) {
            kept = false;
            return true;
        }
        GELog("Property list %s, line %d: unknown element <%s>", m_name, lineOf(node), tag);
        return false;
    }

private:
    bool convertDictionary(const xmlNode* node, GEPlistValue& value) {
        // Each pass consumes a key and the value after it: the last step moves `key` onto the
        // value, and the loop goes on from there.
        for (const xmlNode* key = nextElement(node->children); key; key = nextElement(key->next)) {
            if (!isNamed(key, "key")) {
                GELog("Property list %s, line %d: <%s> where a <key> belongs", m_name, lineOf(key),
                      reinterpret_cast<const char*>(key->name));
                return false;
            }
            const xmlNode* item = nextElement(key->next);
            if (!item) {
                GELog("Property list %s, line %d: the key has no value", m_name, lineOf(key));
                return false;
            }
            GEPlistValue child;
            bool kept = false;
            if (!convert(item, child, kept)) {
                return false;
            }
            // Key and value are added together or not at all, which keeps keys[i] the name of
            // items[i]. A repeated key is stored again, not merged.
            if (kept) {
                value.keys.push_back(textOf(key));
                value.items.push_back(std::move(child));
            }
            key = item;
        }
        return true;
    }

    bool convertArray(const xmlNode* node, GEPlistValue& value) {
        for (const xmlNode* item = nextElement(node->children); item; item = nextElement(item->next)) {
            GEPlistValue child;
            bool kept = false;
            if (!convert(item, child, kept)) {
                return false;
            }
            // A skipped value leaves no gap: a string, a date and a string become two items, the
            // second string at index 1.
            if (kept) {
                value.items.push_back(std::move(child));
            }
        }
        return true;
    }

    bool checked(bool ok, const xmlNode* node, const char* kind) {
        if (!ok) {
            GELog("Property list %s, line %d: \"%s\" is not a valid %s", m_name, lineOf(node), textOf(node).c_str(),
                  kind);
        }
        return ok;
    }

    static int lineOf(const xmlNode* node) { return static_cast<int>(xmlGetLineNo(node)); }

    const char* m_name;
};

bool convertDocument(xmlDoc* doc, const char* name, GEPlistValue& root) {
    const xmlNode* top = xmlDocGetRootElement(doc);
    // The value sits inside <plist>; a bare value element as the document root is accepted too.
    const xmlNode* valueNode = isNamed(top, "plist") ? nextElement(top->children) : top;
    // Null means an empty <plist> or a document without a root. Elements after the first one
    // inside <plist> are not looked at.
    if (!valueNode) {
        GELog("Property list %s holds no value", name);
        return false;
    }
    PlistBuilder builder(name);
    GEPlistValue value;
    bool kept = false;
    if (!builder.convert(valueNode, value, kept)) {
        return false;
    }
    // Skipping works only inside a container; at the top it would leave nothing to return.
    if (!kept) {
        GELog("Property list %s holds only a value of an unused kind", name);
        return false;
    }
    root = std::move(value);
    return true;
}

bool parseWith(xmlParserCtxt* context, xmlDoc* doc, const char* name, GEPlistValue& root) {
    DocHandle owned(doc);
    // Asked before the null check, so that a stopped parse is logged with its real reason.
    if (geXmlDeclaredEntities(context)) {
        GELog("Property list %s cannot be read: it declares entities, which property lists do not use", name);
        return false;
    }
    if (!owned) {
        const xmlError* error = xmlCtxtGetLastError(context);
        GELog("Property list %s cannot be read: %s", name,
              error && error->message ? trimmed(error->message).c_str() : "unknown error");
        return false;
    }
    return convertDocument(owned.get(), name, root);
}

} // namespace

bool GEPropertyList::readFile(const char* path, GEPlistValue& root) {
    if (!path || !*path) {
        GELog("Property list: no path");
        return false;
    }
    ContextHandle context(geNewXmlParser());
    if (!context) {
        GELog("Property list %s: out of memory", path);
        return false;
    }
    return parseWith(context.get(), xmlCtxtReadFile(context.get(), path, nullptr, kParseOptions), path, root);
}

bool GEPropertyList::readMemory(const char* data, size_t length, const char* name, GEPlistValue& root) {
    const char* label = name ? name : "(memory)";
    // libxml2 takes the size as an int, so a longer buffer is refused before the cast below could
    // cut it.
    if (!data || length == 0 || length > static_cast<size_t>(INT_MAX)) {
        GELog("Property list %s: no data", label);
        return false;
    }
    ContextHandle context(geNewXmlParser());
    if (!context) {
        GELog("Property list %s: out of memory", label);
        return false;
    }
    xmlDoc* doc = xmlCtxtReadMemory(context.get(), data, static_cast<int>(length), label, nullptr, kParseOptions);
    return parseWith(context.get(), doc, label, root);
}

} // namespace ge
