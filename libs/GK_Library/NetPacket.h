#pragma once
// One message of the game servers' wire protocol (an 8-byte header, then up to 512 payload bytes) and
// the queued form of a received one. A packet owns its payload; reads past the payload take nothing.
// The protocol is little-endian throughout: u16, int32, float32 and strings (u16 count, then bytes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GK {

constexpr uint16_t NET_MAGIC = 0x8547;
constexpr size_t NET_HEADER_SIZE = 8;
// A connection receives into this many bytes, so a received frame is at most this long.
constexpr size_t NET_RECEIVE_BUFFER_SIZE = 512;
constexpr size_t NET_MAX_RECEIVED_PAYLOAD = NET_RECEIVE_BUFFER_SIZE - NET_HEADER_SIZE;
// Header plus the largest payload a send accepts.
constexpr size_t NET_SEND_BUFFER_SIZE = NET_HEADER_SIZE + 512;
constexpr size_t NET_MAX_SENT_PAYLOAD = NET_SEND_BUFFER_SIZE - NET_HEADER_SIZE;

class NetPacket {
public:
    explicit NetPacket(uint16_t messageId = 0);
    virtual ~NetPacket() = default;
    NetPacket(const NetPacket&) = default;
    NetPacket& operator=(const NetPacket&) = default;

    uint16_t getMagic() const { return m_magic; }
    uint16_t getMessageId() const { return m_messageId; }
    uint16_t getReserved() const { return m_reserved; }
    uint16_t getLength() const { return m_length; }
    uint16_t getReadPosition() const { return m_readPosition; }
    const uint8_t* getPayload() const { return m_payload.data(); }
    // Payload bytes not read yet.
    size_t getRemaining() const { return static_cast<size_t>(m_length) - m_readPosition; }

    // A received frame: the header's fields as they came and a copy of `length` payload bytes.
    static NetPacket fromFrame(uint16_t magic, uint16_t messageId, uint16_t reserved, const uint8_t* payload,
                               uint16_t length);

    // Appends n raw bytes; false (nothing written) when the payload would pass 65535 bytes.
    bool write(const void* bytes, size_t n);
    bool writeU16(uint16_t value);
    bool writeInt32(int32_t value);
    bool writeFloat(float value);
    // The u16 byte count, then the bytes; false (nothing written) for a text over 65535 bytes.
    bool writeString(const std::string& text);

    // Copies n bytes out and advances: n; 0 and nothing changed when fewer remain.
    size_t read(void* destination, size_t n);
    size_t readU16(uint16_t* out);
    size_t readInt32(int32_t* out);
    size_t readFloat(float* out);
    // The u16 count, then that many bytes: 2 + count. A count beyond the payload leaves the text
    // empty, the read position after the count and returns 0 (a text cut short is no text); without
    // even the count the text is empty and 0 is returned.
    size_t readString(std::string* out);
    // readString that also refuses a text that is not well-formed UTF-8: empty text and 0.
    size_t readText(std::string* out);

    // The 8 header bytes followed by the payload, as they go on the wire.
    std::vector<uint8_t> frameBytes() const;
    // The same into `out`: the frame's size, or 0 (nothing written) when it does not fit `capacity`.
    size_t writeFrame(uint8_t* out, size_t capacity) const;

private:
    uint16_t m_magic = NET_MAGIC;
    uint16_t m_messageId = 0;
    uint16_t m_reserved = 0;
    uint16_t m_length = 0;
    uint16_t m_readPosition = 0;
    std::vector<uint8_t> m_payload;
};

// A received message as it waits in a dispatcher's queue: the packet and the tag of the connection
// that received it. Built with a message id it is an empty outgoing message with tag 0.
class NetAction {
public:
    explicit NetAction(uint16_t messageId = 0) : packet(messageId) {}
    NetAction(const NetPacket& received, int connectionTag) : packet(received), tag(connectionTag) {}
    virtual ~NetAction() = default;
    NetAction(const NetAction&) = default;
    NetAction& operator=(const NetAction&) = default;

    NetPacket packet;
    int tag = 0;
};

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or value past U+10FFFF).
bool isWellFormedUtf8(const std::string& text);

} // namespace GK
