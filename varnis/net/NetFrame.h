// Frames on the wire, both directions: a u16 little-endian frame length (its
// own 2 bytes included, at most 65535), then the body: the rest of the
// message (header from offset 2, payload), snappy-compressed when the
// handshake said so, then enciphered, then for the block ciphers padded to a
// multiple of 8 bytes.
#pragma once

#include "PacketBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class iCryptTool;

namespace NetFrame {

constexpr int32_t kMaxFrameLength = 65535;
// A compressed body may announce any size; nothing larger than this is
// allocated for it.
constexpr uint32_t kMaxMessageSize = 1u << 20;

// Bytes a received compressed body may carry behind its stream.
constexpr size_t kMaxPadding = 7;

// Cipher types whose tool works on whole 8-byte blocks.
inline bool NeedsBlockPadding(int32_t cipherType) { return cipherType == 1 || cipherType == 4; }

// Storage whose bytes are not cleared when it grows: every byte of a frame
// is written before it is sent.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using FrameBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

enum class EncodeResult {
    Ok,
    TooLarge,    // the frame would not fit its 16-bit length word; nothing was enciphered
    CipherFailed // no tool, or the tool refused
};

// Builds the frame of a message of m bytes (header first) into `frame`, which
// keeps its storage between calls. The tool's state advances only for a frame
// that is sent.
EncodeResult Encode(const uint8_t* message, int32_t m, bool compressed, int32_t cipherType, iCryptTool* tool,
                    FrameBytes& frame);

enum class DecodeResult {
    Ok,
    DecipherFailed,   // no tool, or the tool refused the body
    DecompressFailed, // not a snappy stream, or one that announces too much
    TooShort          // the message is shorter than its 16-byte header
};

// Turns one received frame of `length` bytes (length word first) into a block
// holding the message from its header on, its first u16 the message length.
// The frame's body is deciphered in place. A compressed body may be followed
// by up to 7 bytes that are not part of its stream (the padding of the block
// ciphers); more is refused. Null with the reason on failure.
PacketBlock* Decode(uint8_t* frame, int32_t length, bool compressed, int32_t cipherType, iCryptTool* tool,
                    DecodeResult& why);
// The same, as the buffer that the message classes read: the block wrapped
// for the connection slot, reading from the payload on (as
// CPacketBuffer::AttachBlock would give it).
CPacketBuffer* DecodeMessage(uint8_t* frame, int32_t length, bool compressed, int32_t cipherType, iCryptTool* tool,
                             int32_t slot, DecodeResult& why);

// The length of the snappy stream at the start of `bytes`: the bytes up to
// the tag that completes its announced length (`plain` bytes, as read from
// its header). 0 when the tags run past `size` or past that length.
size_t SnappyStreamLength(const uint8_t* bytes, size_t size, size_t plain);

} // namespace NetFrame
