#pragma once
// MemFile: a file held whole in memory with a position, readable and, when opened writable,
// growable. createAssetFile fills one from an asset through the engine's file access (so the bytes
// have passed the file-data hook). The MemFile owns its buffer unless it was attached to a caller's
// buffer (kMemFileExternal); callers keep MemFiles on the stack: open, read, close.

#include "Stream.h"

#include <cstdint>
#include <string>

namespace GK {

// Open flags.
constexpr uint32_t kMemFileRead = 0x8000;     // mode text "r..."
constexpr uint32_t kMemFileWrite = 0x1000;    // mode text "w..." (without kMemFileRead)
constexpr uint32_t kMemFileWritable = 0x2000; // may grow on write
constexpr uint32_t kMemFileUpdate = 0x4000;   // mode text "..+"
constexpr uint32_t kMemFileBinary = 0x0100;   // mode text "?b" instead of "?t"
constexpr uint32_t kMemFileExternal = 0x0010; // the buffer belongs to the caller: never freed or grown
// The flags every asset is opened with: read, binary ("rb").
constexpr uint32_t kAssetFileFlags = kMemFileRead | kMemFileBinary;

class MemFile : public FileStream {
public:
    MemFile() = default;
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    ~MemFile() override;

    // Allocates `size` bytes, copied from `source` or zero-filled when it is null. False when a
    // buffer is already open or the memory cannot be had.
    bool open(const char* path, uint32_t flags, uint32_t size, uint32_t growthStep, const void* source);
    // Wraps a caller-owned buffer of `size` bytes without copying; false for a null buffer or when a
    // buffer is already open. The buffer must outlive the file's use of it.
    bool attach(const char* path, uint32_t flags, uint32_t size, uint32_t growthStep, void* buffer);

    uint32_t read(void* destination, uint32_t length) override;
    uint32_t write(const void* source, uint32_t length) override;
    uint32_t printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    uint32_t readLine(std::string& line) override;
    uint32_t tell() override { return m_position; }
    void seek(int32_t offset, int whence) override;
    uint32_t getLength() override { return m_length; }
    bool eof() override { return atEnd(); }
    // Frees an owned buffer and resets everything but the path; false when nothing was open.
    bool close() override;
    bool isInMemory() override { return true; }
    uint32_t getFlags() override { return m_flags; }
    uint32_t getSize() override { return m_size; }
    const char* getPath() override { return m_path.c_str(); }
    bool atEnd() override;
    void flush() override {}

    // The bytes of the open file (null when closed); valid until the next write or close.
    const unsigned char* getBuffer() const { return m_buffer; }

private:
    bool isGrowable() const;

    unsigned char* m_buffer = nullptr;
    uint32_t m_size = 0;
    uint32_t m_growthStep = 0;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    uint32_t m_flags = 0;
    std::string m_path;
};

// The library's own asset hook (same shape as the engine's file-data hook). When set, every asset
// buffer passes through it after the engine's hook; it owns the buffer it is given and returns a
// buffer allocated with new[]. Unset (null) by default.
using AssetDataHook = unsigned char* (*)(const char* path, unsigned char* data, unsigned long* size);
extern AssetDataHook assetDataHook;

// Reads the asset at `path` (resolved by the engine's file access against the resource root) into
// the closed `file`. False, logged as "MemFile get asset file failed! %s[%d]", when it cannot be read.
bool createAssetFile(MemFile& file, const char* path, uint32_t flags);

} // namespace GK
