#pragma once
// Whole-file reading and writing for the content tools: a failed write never leaves a half-written
// output behind. Needs nothing but the standard library, so a tool that only copies and encodes links
// no more than this, the batch run and the codec.

#include <functional>
#include <string>

namespace tools {

// Reads a whole file; false, reported on standard error, when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);
// Makes the output `path` through `write`, which writes the whole file at the temporary path it is
// given: the folder is created when missing, and the temporary file, once written, is renamed over
// `path`. False, reported, on any failure; nothing is left at `path` then.
bool writeOutput(const std::string& path, const std::function<bool(const std::string& temporary)>& write);
// writeOutput of `bytes`.
bool writeFile(const std::string& path, const std::string& bytes);
// The folder part of `path` without its last "/" ("" when there is none).
std::string folderOf(const std::string& path);

} // namespace tools
