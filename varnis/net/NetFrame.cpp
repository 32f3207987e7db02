#include "NetFrame.h"

#include "CryptTool.h"

#include <snappy.h>

#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace NetFrame {

namespace {

// Per tag byte of a snappy stream: the length it stands for (0 for a literal
// whose length follows in extra bytes), the count of extra bytes after the
// tag, and whether the data follows in the stream (a literal) or is copied.
struct TagShape {
    uint8_t length;
    uint8_t extra;
    bool literal;
};

constexpr TagShape ShapeOf(uint8_t tag)
{
    const uint8_t high = uint8_t(tag >> 2);
    switch (tag & 3) {
    case 0:
        return high < 60 ? TagShape{uint8_t(high + 1), 0, true} : TagShape{0, uint8_t(high - 59), true};
    case 1:
        return TagShape{uint8_t(4 + (high & 7)), 1, false};
    case 2:
        return TagShape{uint8_t(high + 1), 2, false};
    default:
        return TagShape{uint8_t(high + 1), 4, false};
    }
}

constexpr auto kTagShapes = [] {
    struct Table {
        TagShape shapes[256];
    } table{};
    for (int tag = 0; tag < 256; ++tag)
        table.shapes[tag] = ShapeOf(uint8_t(tag));
    return table;
}();

bool Uncompress(const uint8_t* stream, size_t length, PacketBlock* block)
{
    return snappy::RawUncompress(reinterpret_cast<const char*>(stream), length,
                                 reinterpret_cast<char*>(block->Data()) + 2);
}

// Messages up to this size are uncompressed by UncompressOnePass: for the
// few tags of a short message the library's set-up costs more than the
// copies. Longer ones go to the library, unless they may be padded: finding
// the end of the stream first would read it twice.
constexpr size_t kSmallMessage = 2048;

// Uncompresses the stream at the start of `bytes` (`size` bytes, a header
// announcing `plain` bytes) into `out`, with the library's checks: every tag
// and literal within the stream, every copy from within what was written,
// nothing written beyond `plain` bytes. Returns where the stream ends (just
// after the tag that completes the length), or 0 when it is not a stream of
// `plain` bytes.
size_t UncompressOnePass(const uint8_t* bytes, size_t size, size_t plain, uint8_t* out)
{
    size_t at = 0;
    while (at < size && at < 5 && (bytes[at] & 0x80))
        ++at;
    if (at >= size || at >= 5)
        return 0;
    const uint8_t* p = bytes + at + 1;
    const uint8_t* const end = bytes + size;
    uint8_t* op = out;
    uint8_t* const outEnd = out + plain;
    while (op < outEnd) {
        if (p == end)
            return 0;
        const uint8_t tag = *p;
        const TagShape shape = kTagShapes.shapes[tag];
        if (size_t(end - p) <= shape.extra)
            return 0;
        size_t length = shape.length;
        if (shape.literal) {
            // A short literal with room on both sides moves 16 bytes at once;
            // what lands beyond it is written over by what follows.
            if (!shape.extra && length <= 16 && size_t(end - p) > 16 && size_t(outEnd - op) >= 16) {
                std::memcpy(op, p + 1, 16);
                p += 1 + length;
                op += length;
                continue;
            }
            if (shape.extra) {
                length = 0;
                for (uint8_t i = shape.extra; i > 0; --i)
                    length = (length << 8) | p[i];
                ++length;
            }
            p += 1 + shape.extra;
            if (length > size_t(outEnd - op) || length > size_t(end - p))
                return 0;
            std::memcpy(op, p, length);
            p += length;
            op += length;
            continue;
        }
        size_t offset = 0;
        switch (tag & 3) {
        case 1: offset = (size_t(tag >> 5) << 8) | p[1]; break;
        case 2: offset = LoadLE16(p + 1); break;
        default: offset = LoadLE32(p + 1); break;
        }
        p += 1 + shape.extra;
        if (length > size_t(outEnd - op) || offset == 0 || offset > size_t(op - out))
            return 0;
        const uint8_t* from = op - offset;
        if (offset >= 8 && size_t(outEnd - op) >= 64) {
            // Chunks no wider than the offset read only what is already
            // written, overlapping or not; a copy is at most 64 bytes long.
            if (offset >= 16)
                for (size_t i = 0; i < length; i += 16)
                    std::memcpy(op + i, from + i, 16);
            else
                for (size_t i = 0; i < length; i += 8)
                    std::memcpy(op + i, from + i, 8);
        } else if (offset >= length) {
            std::memcpy(op, from, length);
        } else {
            // An overlapping copy repeats the last `offset` bytes.
            for (size_t i = 0; i < length; ++i)
                op[i] = from[i];
        }
        op += length;
    }
    return size_t(p - bytes);
}

// Cipher 0 with the null tool leaves the body as it is: nothing to call.
bool PassesThrough(int32_t cipherType, iCryptTool* tool)
{
    return cipherType == CRYPT_NONE && tool && typeid(*tool) == typeid(NullCryptTool);
}

// A frame of at least 16 bytes into a block of its size: the short ones, the
// most common, as two overlapping moves of a fixed width.
void CopyFrame(uint8_t* to, const uint8_t* from, size_t n)
{
    auto twoMoves = [&](auto widthConstant) {
        constexpr size_t width = decltype(widthConstant)::value;
        uint8_t head[width], tail[width];
        std::memcpy(head, from, width);
        std::memcpy(tail, from + n - width, width);
        std::memcpy(to, head, width);
        std::memcpy(to + n - width, tail, width);
    };
    if (n <= 32)
        twoMoves(std::integral_constant<size_t, 16>{});
    else if (n <= 64)
        twoMoves(std::integral_constant<size_t, 32>{});
    else
        std::memcpy(to, from, n);
}

} // namespace

size_t SnappyStreamLength(const uint8_t* bytes, size_t size, size_t plain)
{
    // The header: the announced length as a varint of at most 5 bytes.
    size_t at = 0;
    while (at < size && at < 5 && (bytes[at] & 0x80))
        ++at;
    if (at >= size || at >= 5)
        return 0;
    const uint8_t* p = bytes + at + 1;
    const uint8_t* const end = bytes + size;
    size_t left = plain;
    while (left > 0) {
        if (p == end)
            return 0;
        const TagShape shape = kTagShapes.shapes[*p];
        if (size_t(end - p) <= shape.extra)
            return 0;
        size_t length = shape.length;
        if (shape.literal && shape.extra) {
            length = 0;
            for (uint8_t i = shape.extra; i > 0; --i)
                length = (length << 8) | p[i];
            ++length;
        }
        p += 1 + shape.extra;
        if (length > left)
            return 0;
        if (shape.literal) {
            if (length > size_t(end - p))
                return 0;
            p += length;
        }
        left -= length;
    }
    return size_t(p - bytes);
}

EncodeResult Encode(const uint8_t* message, int32_t m, bool compressed, int32_t cipherType, iCryptTool* tool,
                    FrameBytes& frame)
{
    if (m < 2)
        return EncodeResult::TooLarge;
    const size_t body = size_t(m) - 2;
    size_t length = 0;
    if (compressed) {
        // Eight spare bytes for the block padding.
        frame.resize(2 + snappy::MaxCompressedLength(body) + 8);
        size_t packed = 0;
        snappy::RawCompress(reinterpret_cast<const char*>(message) + 2, body,
                            reinterpret_cast<char*>(frame.data()) + 2, &packed);
        length = packed + 2;
    } else {
        frame.resize(size_t(m) + 8);
        std::memcpy(frame.data(), message, size_t(m));
        length = size_t(m);
    }
    if (NeedsBlockPadding(cipherType) && (length - 2) % 8 != 0) {
        const size_t padded = 2 + ((length - 2 + 7) / 8) * 8;
        std::memset(frame.data() + length, 0, padded - length);
        length = padded;
    }
    // Checked before enciphering: a chained tool must not advance for a frame
    // that never leaves.
    if (length > size_t(kMaxFrameLength))
        return EncodeResult::TooLarge;
    frame.resize(length);
    StoreLE16(frame.data(), uint16_t(length));
    if (!tool || tool->Encrypt(frame.data() + 2, int32_t(length - 2)) != 0)
        return EncodeResult::CipherFailed;
    return EncodeResult::Ok;
}

namespace {

// The work of Decode, into the block that `make` provides for the message's
// size; `drop` disposes of it when the frame turns out bad.
template <class Make, class Drop>
PacketBlock* DecodeInto(uint8_t* frame, int32_t length, bool compressed, int32_t cipherType, iCryptTool* tool,
                        DecodeResult& why, Make&& make, Drop&& drop)
{
    if (!PassesThrough(cipherType, tool) && (!tool || tool->Decrypt(frame + 2, length - 2) != 0)) {
        why = DecodeResult::DecipherFailed;
        return nullptr;
    }
    const uint8_t* body = frame + 2;
    const size_t bodySize = size_t(length) - 2;
    PacketBlock* block = nullptr;
    if (compressed) {
        size_t plain = 0;
        if (!snappy::GetUncompressedLength(reinterpret_cast<const char*>(body), bodySize, &plain) ||
            plain + 2 > kMaxMessageSize) {
            why = DecodeResult::DecompressFailed;
            return nullptr;
        }
        if (plain + 2 < size_t(PACKET_HEADER_SIZE)) {
            why = DecodeResult::TooShort;
            return nullptr;
        }
        block = make(int32_t(plain + 2));
        if (!block) {
            why = DecodeResult::DecompressFailed;
            return nullptr;
        }
        // Under a block cipher the stream is followed by up to 7 bytes of
        // padding, which snappy will not take as part of it: the stream's own
        // tags tell where it ends, so that it is uncompressed once, without
        // them. Other frames are not padded; one that fails whole is given the
        // same tolerance.
        auto withoutPadding = [&](size_t tried) {
            const size_t stream = SnappyStreamLength(body, bodySize, plain);
            return stream != 0 && stream != tried && bodySize - stream <= kMaxPadding &&
                   Uncompress(body, stream, block);
        };
        bool ok = false;
        if (plain + 2 <= kSmallMessage || NeedsBlockPadding(cipherType)) {
            // One pass finds the end of the stream as it uncompresses it.
            const size_t stream = UncompressOnePass(body, bodySize, plain, block->Data() + 2);
            ok = stream != 0 && bodySize - stream <= kMaxPadding;
        } else {
            ok = Uncompress(body, bodySize, block) || withoutPadding(bodySize);
        }
        if (!ok) {
            drop();
            why = DecodeResult::DecompressFailed;
            return nullptr;
        }
        StoreLE16(block->Data(), uint16_t(plain + 2));
        block->nLength = int32_t(plain + 2);
    } else {
        if (length < PACKET_HEADER_SIZE) {
            why = DecodeResult::TooShort;
            return nullptr;
        }
        block = make(length);
        if (!block) {
            why = DecodeResult::DecipherFailed;
            return nullptr;
        }
        CopyFrame(block->Data(), frame, size_t(length));
        block->nLength = length;
    }
    why = DecodeResult::Ok;
    return block;
}

} // namespace

PacketBlock* Decode(uint8_t* frame, int32_t length, bool compressed, int32_t cipherType, iCryptTool* tool,
                    DecodeResult& why)
{
    PacketBlock* block = nullptr;
    return DecodeInto(
        frame, length, compressed, cipherType, tool, why,
        [&](int32_t capacity) { return block = CPacketBuffer::AllocBlock(capacity); },
        [&] { CPacketBuffer::FreeBlock(block); });
}

CPacketBuffer* DecodeMessage(uint8_t* frame, int32_t length, bool compressed, int32_t cipherType, iCryptTool* tool,
                             int32_t slot, DecodeResult& why)
{
    CPacketBuffer* buffer = nullptr;
    PacketBlock* block = DecodeInto(
        frame, length, compressed, cipherType, tool, why,
        [&](int32_t capacity) {
            buffer = CPacketBuffer::Create(capacity, slot);
            return buffer ? buffer->GetBlock() : nullptr;
        },
        [&] {
            CPacketBuffer::Free(buffer);
            buffer = nullptr;
        });
    if (!block)
        return nullptr;
    block->nReadOffset = PACKET_HEADER_SIZE; // reading starts at the payload
    return buffer;
}

} // namespace NetFrame
