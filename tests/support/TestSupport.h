#pragma once
// Small helpers shared by every test suite: a temporary folder that removes itself, the paths of the
// committed fixtures and of the build's test folder, and a character written as UTF-8.

#include <string>

namespace testsupport {

// A fresh folder under the build's test folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, ending in "/".
    const std::string& path() const { return m_path; }
    // Writes `bytes` to path() + name (creating sub-folders) and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Full path of a committed fixture under tests/fixtures.
std::string fixturePath(const std::string& name);

// Reads a whole file; an unreadable file gives an empty string.
std::string readFile(const std::string& path);

// The UTF-8 bytes of the character `code`, for building texts from their characters.
std::string utf8(char32_t code);

// The bytes of a WAV file of `samples` silent mono 8-bit samples at 8000 Hz, for sound tests.
std::string silentWav(unsigned int samples);

} // namespace testsupport
