#include "NetFrame.h"

#include "CryptTool.h"

#include <snappy.h>

#include <cstring>

namespace NetFrame {

EncodeResult Encode(const uint8_t* message, int32_t m, bool compressed, int32_t cipherType, iCryptTool* tool,
                    std::vector<uint8_t>& frame)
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

PacketBlock* Decode(uint8_t* frame, int32_t length, bool compressed, iCryptTool* tool, DecodeResult& why)
{
    if (!tool || tool->Decrypt(frame + 2, length - 2) != 0) {
        why = DecodeResult::DecipherFailed;
        return nullptr;
    }
    const char* body = reinterpret_cast<const char*>(frame + 2);
    const size_t bodySize = size_t(length) - 2;
    PacketBlock* block = nullptr;
    if (compressed) {
        size_t plain = 0;
        if (!snappy::GetUncompressedLength(body, bodySize, &plain) || plain + 2 > kMaxMessageSize) {
            why = DecodeResult::DecompressFailed;
            return nullptr;
        }
        if (plain + 2 < size_t(PACKET_HEADER_SIZE)) {
            why = DecodeResult::TooShort;
            return nullptr;
        }
        block = CPacketBuffer::AllocBlock(int32_t(plain + 2));
        if (!block) {
            why = DecodeResult::DecompressFailed;
            return nullptr;
        }
        // Under a block cipher the compressed stream is followed by up to 7
        // bytes of padding, which snappy will not accept as part of it.
        bool ok = false;
        for (size_t cut = 0; cut <= 7 && cut <= bodySize && !ok; ++cut)
            ok = snappy::RawUncompress(body, bodySize - cut, reinterpret_cast<char*>(block->Data()) + 2);
        if (!ok) {
            CPacketBuffer::FreeBlock(block);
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
        block = CPacketBuffer::AllocBlock(length);
        if (!block) {
            why = DecodeResult::DecipherFailed;
            return nullptr;
        }
        std::memcpy(block->Data(), frame, size_t(length));
        block->nLength = length;
    }
    why = DecodeResult::Ok;
    return block;
}

} // namespace NetFrame
