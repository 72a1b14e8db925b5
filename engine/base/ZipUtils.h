#pragma once
// Unpacking of compressed data with zlib: a zlib or gzip stream in memory, a gzip file on disk, and
// the engine's "GEZ" container (a 16-byte big-endian header, then a zlib stream).
// Every buffer handed out belongs to the caller. The in-memory inflaters allocate with new[] (free
// with delete[]); the two file readers allocate with malloc (free with free()). On failure no buffer
// is handed out: `*out` is null.

namespace ge {

// Largest number of bytes any of these functions inflates; bigger outputs are refused as damaged
// or hostile data rather than allocated.
constexpr unsigned int kMaxInflatedLength = 256u * 1024u * 1024u;

// geInflateMemoryWithHint with a first output size of 256 KB.
unsigned int geInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Inflates a complete zlib or gzip stream (the kind is detected from its header) and returns the
// number of bytes produced. The output starts at `outLengthHint` bytes and doubles while it fills.
// On success `*out` holds a new[] buffer the caller frees with delete[]. A damaged, truncated or
// oversized stream gives 0 and a null `*out`.
unsigned int geInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                     unsigned int outLengthHint);

// Reads and inflates a whole gzip file (opened directly, not through the file-data hook) and returns
// the number of bytes. On success `*out` holds a malloc'ed buffer the caller frees with free().
// A missing, unreadable, non-gzip or truncated file gives -1 and a null `*out`.
int geInflateGZipFile(const char* path, unsigned char** out);

// Reads a GEZ file through GEFileUtils::getFileData (so the file-data hook applies), checks its
// header and inflates the body into a buffer of exactly the header's length, which is returned.
// On success `*out` holds a malloc'ed buffer the caller frees with free(). Any fault (short file, bad
// signature, compression type other than 0, version above 2, an impossible length, damaged data, or
// data that does not inflate to exactly the header's length) gives -1 and a null `*out`.
int geInflateCCZFile(const char* path, unsigned char** out);

} // namespace ge
