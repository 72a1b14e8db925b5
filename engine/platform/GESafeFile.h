#pragma once
// Crash-safe file replacement and setting damaged files aside, shared by every writer of the player's
// persistent files (user defaults, save slots). Plain functions over paths; nothing is kept.

#include <cstddef>
#include <string>

namespace ge {

// Writes `size` bytes to "<path>.tmp" in the same folder (a leftover from an interrupted write is
// replaced), checks every write, flushes it to disk, renames it over `path` and flushes the folder,
// so the file at `path` is always either the old one or the new one, never part of one. Any failure
// is logged with `who`, removes the temporary file, leaves `path` untouched and returns false.
bool replaceFileContents(const std::string& path, const void* data, size_t size, const char* who);

// Renames `path` to "<path>.bad", or "<path>.2.bad", "<path>.3.bad"... when that name is taken, so
// an earlier set-aside file is never overwritten. Logged with `who`; false when the file stays where
// it is.
bool setFileAside(const std::string& path, const char* who);

} // namespace ge
