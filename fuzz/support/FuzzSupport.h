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

// Writes `size` bytes to scratchFolder() + name (replacing the file) and returns the full path.
std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

// Removes every file in `folder` (not the folder itself).
void emptyFolder(const std::string& folder);

} // namespace fuzzsupport
