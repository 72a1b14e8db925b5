#pragma once
// compileDescription: turns a CD text into the binary description (TMD) file the game reads, the one
// way the content build, the tools, the fuzz targets and the tests make such files. The text is read
// by the CD reader, turned into description nodes and reshaped by convertGK2TMD; expressions stay
// expressions and language references stay as the text look-up (LibraryHooks.h) leaves them while
// the text is read. Nothing is cached; the caller owns the bytes.

#include <string>

namespace GK {

// Compiles the CD text `cdText`; `path` is the text's path from the resource root, named in log lines
// and recorded as the objects' file. True with the whole file in `out` (replacing what it held);
// false, logged, `out` unchanged, when the text holds no object or does not parse, when an "Action"
// has no usable "action_type", or when the tree cannot be written.
bool compileDescription(const std::string& cdText, const std::string& path, std::string& out);

// The same for the CD file at `path`, read through the engine's file access (resource root and
// file-data hook); false, logged, when it cannot be read.
bool compileDescriptionFile(const std::string& path, std::string& out);

} // namespace GK
