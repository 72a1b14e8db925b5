/*
 * Keeps a file's bytes in one owned or borrowed block and moves a single position through it for
 * reading, writing and seeking. Reads, line scans and atEnd go by m_size, while m_length only
 * records how far writes have reached, so it is 0 after an asset is loaded. A non-null m_buffer
 * marks the file as open, and kMemFileExternal decides whether close and the destructor free the
 * block. createAssetFile fetches the engine's bytes, passes them through assetDataHook when one is
 * set, and copies them in through open.
 */
#include "MemFile.h"

#include "Log.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace GK {

AssetDataHook assetDataHook = nullptr;

MemFile::~MemFile() {
    if (m_buffer != nullptr && (m_flags & kMemFileExternal) == 0) {
        std::free(m_buffer);
    }
}

bool MemFile::open(const char* path, uint32_t flags, uint32_t size, uint32_t growthStep, const void* source) {
    if (m_buffer != nullptr) {
        return false;
    }
    // At least one byte, so that an open empty file still has a buffer.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (buffer == nullptr) {
        return false;
    }
    if (source != nullptr && size > 0) {
        std::memcpy(buffer, source, size);
    } else {
        std::memset(buffer, 0, size > 0 ? size : 1);
    }
    m_buffer = buffer;
    m_path = path ? path : "";
    m_size = size;
    m_growthStep = growthStep;
    // The block came from malloc here, so an external flag from the caller is dropped; left in, it
    // would keep close and the destructor from freeing it.
    m_flags = flags & ~kMemFileExternal;
    m_position = 0;
    m_length = 0;
    return true;
}

bool MemFile::attach(const char* path, uint32_t flags, uint32_t size, uint32_t growthStep, void* buffer) {
    if (buffer == nullptr || m_buffer != nullptr) {
        return false;
    }
    m_buffer = static_cast<unsigned char*>(buffer);
    m_path = path ? path : "";
    m_size = size;
    m_growthStep = growthStep;
    m_flags = flags | kMemFileExternal;
    m_position = 0;
    m_length = 0;
    return true;
}

bool MemFile::isGrowable() const {
    return (m_flags & (kMemFileWrite | kMemFileWritable | kMemFileUpdate)) != 0 && (m_flags & kMemFileExternal) == 0 &&
           m_growthStep > 0;
}

uint32_t MemFile::read(void* destination, uint32_t length) {
    if (m_buffer == nullptr || destination == nullptr || length == 0 || m_position >= m_size) {
        return 0;
    }
    // The check above ensures m_position < m_size, so this cannot wrap. With 10 bytes and the
    // position at 8, a request for 5 copies 2.
    uint32_t left = m_size - m_position;
    if (length > left) {
        length = left;
    }
    std::memcpy(destination, m_buffer + m_position, length);
    m_position += length;
    return length;
}

// Grows the block only if isGrowable allows it; otherwise the write is cut to the room left, so
// the result can be less than the length asked for.
uint32_t MemFile::write(const void* source, uint32_t length) {
    if (m_buffer == nullptr || source == nullptr || length == 0) {
        return 0;
    }
    uint64_t needed = static_cast<uint64_t>(m_position) + length;
    if (needed > m_size) {
        if (isGrowable()) {
            // Rounds the shortfall up to whole growth steps: with size 100, position 90, length 50
            // and step 64, needed is 140, 103 / 64 gives 1 step, and the block grows to 164.
            uint64_t steps = (needed - m_size + m_growthStep - 1) / m_growthStep;
            uint64_t grown = m_size + steps * m_growthStep;
            if (grown > UINT32_MAX) {
                return 0;
            }
            // realloc may move the block, which makes pointers from getBuffer stale. When it fails
            // the old block is still valid, so m_buffer is replaced only after the check.
            auto* buffer = static_cast<unsigned char*>(std::realloc(m_buffer, static_cast<size_t>(grown)));
            if (buffer == nullptr) {
                return 0;
            }
            m_buffer = buffer;
            m_size = static_cast<uint32_t>(grown);
        } else {
            length = m_position < m_size ? m_size - m_position : 0;
            if (length == 0) {
                return 0;
            }
        }
    }
    std::memcpy(m_buffer + m_position, source, length);
    m_position += length;
    if (m_position > m_length) {
        m_length = m_position;
    }
    return length;
}

uint32_t MemFile::printf(const char* format, ...) {
    if (m_buffer == nullptr || format == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    std::string text = stringFormatV(format, args);
    va_end(args);
    return write(text.data(), static_cast<uint32_t>(text.size()));
}

// A blank line returns 0 just as a closed file does, so atEnd has to tell whether more follows.
// For "ab", CR, LF, "cd" the first call yields "ab" and leaves the position at 4.
uint32_t MemFile::readLine(std::string& line) {
    if (m_buffer == nullptr) {
        return 0;
    }
    line.clear();
    uint32_t start = m_position;
    uint32_t end = start;
    while (end < m_size && m_buffer[end] != '\n' && m_buffer[end] != '\r' && m_buffer[end] != '\0') {
        ++end;
    }
    line.assign(reinterpret_cast<const char*>(m_buffer) + start, end - start);
    m_position = end;
    if (m_position < m_size) {
        unsigned char ending = m_buffer[m_position++];
        // A CR followed by LF or NUL ends the line together with it; before anything else the
        // following byte stays for the next line.
        if (ending == '\r' && m_position < m_size && (m_buffer[m_position] == '\n' || m_buffer[m_position] == '\0')) {
            ++m_position;
        }
    }
    return static_cast<uint32_t>(line.size());
}

void MemFile::seek(int32_t offset, int whence) {
    if (m_buffer == nullptr) {
        return;
    }
    switch (whence) {
    case 0:
        m_position = static_cast<uint32_t>(offset);
        break;
    case 1:
        // Unsigned wrap-around makes a negative offset step back: from 10, an offset of -4 gives
        // 6.
        m_position += static_cast<uint32_t>(offset);
        break;
    case 2:
        m_position = m_size;
        break;
    default:
        break;
    }
    if (m_position > m_size) {
        m_position = m_size;
    }
}

bool MemFile::close() {
    if (m_buffer == nullptr) {
        return false;
    }
    if ((m_flags & kMemFileExternal) == 0) {
        std::free(m_buffer);
    }
    m_buffer = nullptr;
    m_size = 0;
    m_growthStep = 0;
    m_position = 0;
    m_length = 0;
    m_flags = 0;
    return true;
}

bool MemFile::atEnd() {
    if (m_position > m_size) {
        m_position = m_size;
    }
    return m_position >= m_size;
}

namespace {

// The fopen mode text of a set of open flags: "r", "w" or "a", then "b" or "t", then "+" for update.
std::string modeText(uint32_t flags) {
    std::string mode;
    // Read is tested first, so it wins when read and write are both set; kAssetFileFlags gives
    // "rb".
    if (flags & kMemFileRead) {
        mode = "r";
    } else if (flags & kMemFileWrite) {
        mode = "w";
    } else {
        mode = "a";
    }
    mode += (flags & kMemFileBinary) ? "b" : "t";
    if (flags & kMemFileUpdate) {
        mode += "+";
    }
    return mode;
}

void reportAssetFailure(const char* path, uint32_t flags) {
    // The flags are printed in decimal: kAssetFileFlags, 0x8100, appears as [33024].
    GK_LOG_ERROR(stringFormat("MemFile get asset file failed! %s[%d]", path ? path : "", static_cast<int>(flags)),
                 "main");
}

} // namespace

bool createAssetFile(MemFile& file, const char* path, uint32_t flags) {
    if (path == nullptr || file.getBuffer() != nullptr) {
        reportAssetFailure(path, flags);
        return false;
    }
    ge::GEFileUtils* fileUtils = ge::GEFileUtils::sharedFileUtils();
    std::string fullPath = fileUtils->fullPathFromRelativePath(path);
    unsigned long size = 0;
    unsigned char* data = fileUtils->getFileData(fullPath.c_str(), modeText(flags).c_str(), &size);
    if (data == nullptr) {
        reportAssetFailure(path, flags);
        return false;
    }
    if (assetDataHook != nullptr) {
        // The hook takes over the old array and may change the size, so from here on only the
        // array it returns may be used or freed.
        data = assetDataHook(path, data, &size);
        if (data == nullptr) {
            reportAssetFailure(path, flags);
            return false;
        }
    }
    bool opened = false;
    if (size <= UINT32_MAX) {
        opened = file.open(path, flags, static_cast<uint32_t>(size), 512, data);
    } else {
        GK_LOG_ERROR(stringFormat("Asset %s is too large: %lu bytes", path, size), "main");
    }
    // open has made its own copy, so this new[] array is released whether or not the file was
    // opened.
    delete[] data;
    return opened;
}

} // namespace GK
