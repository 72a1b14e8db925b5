#pragma once
// Helpers shared by the fuzz targets: the input as an asset stream, and a scratch folder of this
// process for the readers that take a path rather than bytes. The folder and everything in it are
// removed when the process exits.

#include <cstddef>
#include <cstdint>
#include <string>

namespace GK {
class MemFile;
} // namespace GK

namespace fuzzsupport {

// Opens the closed `file` on a copy of the input, as an asset read from `path`; false for an input
// too large for a stream.
bool openAsAsset(GK::MemFile& file, const char* path, const uint8_t* data, size_t size);

// The scratch folder, ending in "/"; made on first use.
const std::string& scratchFolder();

// The path of a scratch file of this process: scratchFolder() + name + extension.
std::string scratchPath(const char* name, const char* extension);

// Replaces the file at `path` with the bytes; false when it cannot be written whole.
bool writeScratch(const std::string& path, const uint8_t* data, size_t size);

// Writes `size` bytes to scratchFolder() + name (replacing the file, making its folders) and returns the
// full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

// The same for a text.
std::string writeScratchText(const std::string& name, const std::string& text);

// Removes every file in `folder` (not the folder itself).
void emptyFolder(const std::string& folder);

// The binary description the content pipeline makes of the CD text at `path` (read through the file
// access, compiled by GK::compileDescriptionFile); "" when it does not compile.
std::string compileDescription(const std::string& path);

} // namespace fuzzsupport
