#pragma once
// The two forms of a message about a description being loaded: located by the node's name (TMD
// trees) or by the CD text's file and line. Objects that read their settings log a missing or wrong
// key through these, under the tag "object.maker".

#include <string>

namespace GK {

class ObjectCD;

namespace TMD {
class Node;
} // namespace TMD

// "\nTMD Name:<node name> - <detail>\n"; a null node counts as unnamed.
std::string nodeLogMessage(const TMD::Node* node, const std::string& detail);
// "\nFile:[<file>]\nLine:[<line>]\nMsg:\"<detail>\"\n\n\n"; a null object gives an empty file and line 0.
std::string cdLogMessage(const ObjectCD* object, const std::string& detail);

} // namespace GK
