#pragma once
// TMD::Describe: one loaded description, a tree of TMD::Node with the directory and file name it
// came from; read from a binary TMD file or built from a CD text tree and reshaped by
// convertGK2TMD, so that makers and game code see one form. A description owns its tree.
// Descriptions obtained with useCache 1 belong to the process-wide description cache (freed by
// TMD::clearCache(1) or at exit); any other belongs to its caller, who deletes it.

#include <memory>
#include <string>

namespace GK {

class ObjectCD;
class Stream;

namespace TMD {

class Node;

// Size of the header that follows the magic "TMD "; its first four bytes hold the version, 100.
constexpr int kHeaderSize = 128;
constexpr int kVersion = 100;
// The most levels of nodes (the root's included) a file the reader accepts may hold. Real
// descriptions nest a few levels; the bound keeps the recursive reader, conversion and destruction
// of a hostile file's tree far from the end of the stack.
constexpr int kMaxNestingLevels = 200;

class Describe {
public:
    Describe();
    Describe(const Describe&) = delete;
    Describe& operator=(const Describe&) = delete;
    virtual ~Describe();

    // Replaces any tree held by the one read from `stream`. False, logged, for a wrong magic or
    // version and for a truncated or corrupt file (every count is checked against the bytes left).
    bool load(Stream& stream, const char* path);
    // Reads and checks the magic and the 128-byte header.
    bool checkHeader(Stream& stream);
    // Reads one node record and its subtree; null, logged, when the data is broken.
    Node* readNode(Stream& stream, int isRoot);
    // Loads the asset at `path` into this description. With useCache 1 and a cached description
    // for the path, this description receives a copy of the cached tree.
    bool loadFile(const char* path, int useCache);
    // Builds the tree from a CD tree (left unchanged); the directory is the CD root's. Always true.
    bool loadFromCD(const ObjectCD* tree);
    // Converts one CD object and its subtree; the nodes' owner is this description.
    Node* nodeFromCD(const ObjectCD* object, int isRoot);

    Node* getRoot() const { return m_root.get(); }
    const unsigned char* getHeader() const { return m_header; }
    const std::string& getDirectory() const { return m_directory; }
    const std::string& getFileName() const { return m_fileName; }

private:
    Node* readNodeAt(Stream& stream, int depth);
    void copyFrom(const Describe& other);

    std::unique_ptr<Node> m_root;
    unsigned char m_header[kHeaderSize];
    std::string m_directory;
    std::string m_fileName;
};

// The description cache: path (exact text) -> description, or null as a marker of a path that was
// loaded into a caller's own description.
Describe* findCached(const char* path);
// Enters the pair when the path is new, or puts a description in place of a marker; false (nothing
// changes, the caller keeps the description) when the path already holds a description, or when a
// null is offered for a path already present.
bool addToCache(const char* path, Describe* describe);
// destroy 1 deletes every cached description, then the cache is emptied.
void clearCache(int destroy);

} // namespace TMD

// A description read from `stream`; with useCache 1 the cached one for `path` when there is one, and
// a new one enters the cache. Null on failure.
TMD::Describe* loadTMD(Stream& stream, const char* path, int useCache);
// The usual entry point for binary description files (see loadTMD). With useCache 1 a file that
// fails leaves a marker, and the next call reads the file again.
TMD::Describe* loadTMDFile(const char* path, int useCache);
// Reshapes, in place, a tree built from CD text: an "Action" gets a last child typed by its
// "action_type" carrying its attributes (an "event" action also gets one "_EventDataProperty" child
// per attribute), a "UIEvent" gets "_EventDataProperty" children; then every child is visited. An
// "Action" without a usable "action_type" is logged and left as it is, its children unvisited; the
// result is false when the tree held one.
bool convertGK2TMD(TMD::Node* node);

} // namespace GK
