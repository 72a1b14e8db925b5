/*
 * Builds and reads a message payload as little-endian fields and puts the four-field header in
 * front of it for sending. Writes append to m_payload, while reads advance m_readPosition
 * separately; the bytes carry no type marks, so fields must be read in the order they were
 * written. The typed reads return the number of bytes taken, or 0 when the packet holds too few.
 */
#include "NetPacket.h"

#include "base/GEString.h"

#include <cstring>
#include <limits>

namespace GK {

namespace {

// The header's length field has 16 bits, so 65535 bytes is the most a packet can describe.
constexpr size_t kMaxPayload = std::numeric_limits<uint16_t>::max();

} // namespace

NetPacket::NetPacket(uint16_t messageId) : m_messageId(messageId) {}

NetPacket NetPacket::fromFrame(uint16_t magic, uint16_t messageId, uint16_t reserved, const uint8_t* payload,
                               uint16_t length) {
    NetPacket packet(messageId);
    packet.m_magic = magic;
    packet.m_reserved = reserved;
    packet.write(payload, length);
    return packet;
}

bool NetPacket::write(const void* bytes, size_t n) {
    if (n == 0) {
        return true;
    }
    // Subtracting instead of adding avoids overflow for a huge n: with 65530 bytes stored, 5 more
    // fit, and 6 are refused with nothing written.
    if (n > kMaxPayload - m_length) {
        return false;
    }
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_payload.insert(m_payload.end(), from, from + n);
    m_length = static_cast<uint16_t>(m_length + n);
    return true;
}

bool NetPacket::writeU16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return write(bytes, sizeof(bytes));
}

bool NetPacket::writeInt32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                              static_cast<uint8_t>((bits >> 16) & 0xFF), static_cast<uint8_t>(bits >> 24)};
    return write(bytes, sizeof(bytes));
}

bool NetPacket::writeFloat(float value) {
    int32_t bits = 0;
    // Copies the bit pattern instead of converting the value: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    return writeInt32(bits);
}

bool NetPacket::writeString(const std::string& text) {
    if (text.size() > kMaxPayload - 2 - m_length) {
        return false;
    }
    // The prefix counts bytes, not characters, and no NUL follows the text: "abc" becomes 03 00 61
    // 62 63.
    writeU16(static_cast<uint16_t>(text.size()));
    return write(text.data(), text.size());
}

size_t NetPacket::read(void* destination, size_t n) {
    // Nothing is taken unless all n bytes are there, so a failed read leaves the position unmoved.
    if (getRemaining() < n) {
        return 0;
    }
    if (n > 0) {
        std::memcpy(destination, m_payload.data() + m_readPosition, n);
    }
    m_readPosition = static_cast<uint16_t>(m_readPosition + n);
    return n;
}

size_t NetPacket::readU16(uint16_t* out) {
    uint8_t bytes[2];
    if (read(bytes, sizeof(bytes)) == 0) {
        return 0;
    }
    *out = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return 2;
}

size_t NetPacket::readInt32(int32_t* out) {
    uint8_t bytes[4];
    if (read(bytes, sizeof(bytes)) == 0) {
        return 0;
    }
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    *out = static_cast<int32_t>(bits);
    return 4;
}

size_t NetPacket::readFloat(float* out) {
    int32_t bits = 0;
    if (readInt32(&bits) == 0) {
        return 0;
    }
    std::memcpy(out, &bits, sizeof(bits));
    return 4;
}

size_t NetPacket::readString(std::string* out) {
    out->clear();
    uint16_t count = 0;
    if (readU16(&count) == 0) {
        return 0;
    }
    // The count comes from the packet itself, so it is checked before that many bytes are copied.
    // An empty string returns 2 for its prefix, which sets it apart from a failure.
    if (getRemaining() < count) {
        return 0;
    }
    out->assign(reinterpret_cast<const char*>(m_payload.data() + m_readPosition), count);
    m_readPosition = static_cast<uint16_t>(m_readPosition + count);
    return 2 + static_cast<size_t>(count);
}

size_t NetPacket::readText(std::string* out) {
    const size_t taken = readString(out);
    // Rejected text returns 0, but its bytes have already been taken from the packet.
    if (taken > 0 && !isWellFormedUtf8(*out)) {
        out->clear();
        return 0;
    }
    return taken;
}

std::vector<uint8_t> NetPacket::frameBytes() const {
    std::vector<uint8_t> bytes(NET_HEADER_SIZE + m_length);
    writeFrame(bytes.data(), bytes.size());
    return bytes;
}

size_t NetPacket::writeFrame(uint8_t* out, size_t capacity) const {
    const size_t size = NET_HEADER_SIZE + m_length;
    if (size > capacity) {
        return 0;
    }
    size_t at = 0;
    // This order must match the offsets NetConnect::parseFrames reads: magic at 0, message id at
    // 2, reserved at 4, length at 6. A 3-byte payload makes a frame of 11 bytes.
    for (uint16_t field : {m_magic, m_messageId, m_reserved, m_length}) {
        out[at++] = static_cast<uint8_t>(field & 0xFF);
        out[at++] = static_cast<uint8_t>(field >> 8);
    }
    if (m_length > 0) {
        std::memcpy(out + at, m_payload.data(), m_length);
    }
    return size;
}

bool isWellFormedUtf8(const std::string& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    uint32_t codepoint = 0;
    while (at < text.size()) {
        // The loop relies on the decoder to move at past each character it accepts; empty text
        // passes without a call.
        if (!ge::geDecodeUtf8(bytes, text.size(), at, codepoint)) {
            return false;
        }
    }
    return true;
}

} // namespace GK
