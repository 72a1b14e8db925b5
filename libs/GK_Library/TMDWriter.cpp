/*
 * Serialises a node tree into one byte string by walking it depth first. Each text and list is
 * preceded by its count, so the form needs no terminators or padding. The helpers report a problem
 * where they find it and return false, and each caller passes that up at once.
 */
#include "TMDWriter.h"

#include "Log.h"
#include "Stream.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include <cstdint>
#include <limits>

namespace GK {
namespace TMD {

namespace {

void reportUnwritable(const std::string& problem) {
    GK_LOG_ERROR(stringFormat("Cannot write the TMD file: %s", problem.c_str()), "object.maker");
}

// The limit is the signed maximum, 2147483647, although the count is written as an unsigned value.
bool appendCount(std::string& out, size_t count, const char* what) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        reportUnwritable(stringFormat("%zu %s do not fit a 32-bit count", count, what));
        return false;
    }
    appendUInt32LE(out, static_cast<uint32_t>(count));
    return true;
}

// The text "abc" becomes the count 3 in four bytes followed by its three bytes; an empty text is
// just a count of 0.
bool appendString(std::string& out, const std::string& text) {
    if (!appendCount(out, text.size(), "bytes of text")) {
        return false;
    }
    out += text;
    return true;
}

bool appendNode(std::string& out, const Node& node, int depth) {
    // The root has depth 0, so the deepest node accepted is at kMaxNestingLevels - 1. The test
    // also bounds the recursion.
    if (depth >= kMaxNestingLevels) {
        reportUnwritable(stringFormat("the nodes nest deeper than the %d levels a reader accepts", kMaxNestingLevels));
        return false;
    }
    if (!appendString(out, node.getType()) || !appendString(out, node.getName())) {
        return false;
    }
    appendUInt32LE(out, static_cast<uint32_t>(node.getInteger1()));
    appendUInt32LE(out, static_cast<uint32_t>(node.getInteger2()));
    appendUInt32LE(out, static_cast<uint32_t>(node.getInteger3()));
    appendUInt32LE(out, static_cast<uint32_t>(node.getInteger4()));

    const auto& attributes = node.getAttributes();
    if (!appendCount(out, attributes.size(), "attributes")) {
        return false;
    }
    // The map yields its keys in sorted order, so equal trees give equal bytes. The needsEval flag
    // is not written.
    for (const auto& attribute : attributes) {
        if (!appendString(out, attribute.first) || !appendString(out, attribute.second.expression) ||
            !appendString(out, attribute.second.value)) {
            return false;
        }
    }

    const auto& children = node.getChildren();
    if (!appendCount(out, children.size(), "children")) {
        return false;
    }
    for (const auto& child : children) {
        if (!appendNode(out, *child, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool writeTMD(const Node* root, std::string& out) {
    if (root == nullptr) {
        reportUnwritable("there is no tree");
        return false;
    }
    // The file is built in a local string, so a failure halfway through the tree leaves nothing
    // half-written in the caller's buffer. The version goes lowest byte first: 100 is stored as
    // 100, 0, 0, 0. With the 4-byte magic and the 128-byte header, the root's record starts at
    // offset 132.
    std::string file = "TMD ";
    std::string header(kHeaderSize, '\0');
    header[0] = static_cast<char>(kVersion & 0xFF);
    header[1] = static_cast<char>((kVersion >> 8) & 0xFF);
    header[2] = static_cast<char>((kVersion >> 16) & 0xFF);
    header[3] = static_cast<char>((kVersion >> 24) & 0xFF);
    file += header;
    if (!appendNode(file, *root, 0)) {
        return false;
    }
    out += file;
    return true;
}

} // namespace TMD
} // namespace GK
