#pragma once
// TMD writer: turns a description tree into the binary TMD form that TMD::Describe::load reads.
// For the content tools and the tests only; the game reads descriptions and never writes one. The
// caller keeps the tree; the writer only reads it.

#include <string>

namespace GK {
namespace TMD {

class Node;

// Appends the whole file to `out`: the magic "TMD ", the header (version 100, the other 124 bytes
// zero) and the record of `root` with its subtree. Every attribute keeps its expression, so the
// reader evaluates it when the file is loaded; a plain value (a language reference "@N" included)
// is stored as it stands. A node without a name is stored with a name count of 0, which the reader
// reads as the node's type. False (logged, `out` unchanged) for a null root, a tree that nests
// deeper than the reader accepts, or a text too long for a 32-bit count.
bool writeTMD(const Node* root, std::string& out);

} // namespace TMD
} // namespace GK
