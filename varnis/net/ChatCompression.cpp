#include "ChatCompression.h"

#include <lzo/lzo1x.h>

namespace {

struct ChatAreas {
    uint8_t compressed[CHAT_BODY_AREA_SIZE];
    uint8_t plain[CHAT_BODY_AREA_SIZE];
    alignas(lzo_align_t) uint8_t work[LZO1X_1_MEM_COMPRESS];
};

ChatAreas& Areas()
{
    static ChatAreas areas;
    return areas;
}

bool LzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// LZO1X-1's own bound on the output for an input of n bytes.
constexpr size_t WorstCompressedSize(size_t n) { return n + n / 16 + 64 + 3; }

} // namespace

const uint8_t* CompressChatBody(const uint8_t* bytes, size_t length, size_t* compressedLength)
{
    if (compressedLength)
        *compressedLength = 0;
    if (!LzoReady() || (length && !bytes) || WorstCompressedSize(length) > CHAT_BODY_AREA_SIZE)
        return nullptr;
    ChatAreas& areas = Areas();
    lzo_uint outLength = 0;
    if (lzo1x_1_compress(bytes, length, areas.compressed, &outLength, areas.work) != LZO_E_OK)
        return nullptr;
    if (compressedLength)
        *compressedLength = outLength;
    return areas.compressed;
}

const uint8_t* UncompressChatBody(const uint8_t* bytes, size_t length, size_t* plainLength)
{
    if (plainLength)
        *plainLength = 0;
    if (!LzoReady() || !bytes || length == 0)
        return nullptr;
    ChatAreas& areas = Areas();
    lzo_uint outLength = CHAT_BODY_AREA_SIZE;
    // The body runs to the end of the buffer, which may hold a block
    // cipher's padding behind the stream: a complete stream with bytes left
    // over is a good body.
    const int result = lzo1x_decompress_safe(bytes, length, areas.plain, &outLength, nullptr);
    if (result != LZO_E_OK && result != LZO_E_INPUT_NOT_CONSUMED)
        return nullptr;
    if (plainLength)
        *plainLength = outLength;
    return areas.plain;
}

bool CompressBufferTail(CPacketBuffer& buffer, int32_t offset)
{
    const int32_t length = buffer.GetLength();
    if (offset < 0 || offset > length)
        return false;
    size_t packedLength = 0;
    const uint8_t* packed = CompressChatBody(buffer.GetData() + offset, size_t(length - offset), &packedLength);
    if (!packed)
        return false;
    // The packed bytes live in the area, not in the buffer, so the tail can be
    // dropped before they are appended.
    buffer.GetBlock()->nLength = offset;
    if (!buffer.AppendBytes(packed, int32_t(packedLength))) {
        buffer.GetBlock()->nLength = length;
        return false;
    }
    return true;
}

bool UncompressBufferTail(CPacketBuffer& buffer)
{
    PacketBlock* block = buffer.GetBlock();
    if (!block)
        return false;
    const int32_t readOffset = block->nReadOffset;
    size_t plainLength = 0;
    const uint8_t* plain = UncompressChatBody(buffer.ReadPtr(), size_t(buffer.Remaining()), &plainLength);
    block->nLength = readOffset;
    if (!plain || !buffer.AppendBytes(plain, int32_t(plainLength))) {
        buffer.GetBlock()->nLength = readOffset;
        buffer.Invalidate();
        return false;
    }
    return true;
}
