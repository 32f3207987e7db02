// The compression of chat bodies: LZO1X-1 into a module-wide output area of
// 16384 bytes, and the safe LZO1X decompression into another. A body whose
// result could exceed its area is refused rather than cut. The areas belong
// to the thread that builds and reads chat messages (the game thread).
#pragma once

#include "PacketBuffer.h"

#include <cstddef>
#include <cstdint>

constexpr size_t CHAT_BODY_AREA_SIZE = 16384;

// The compressed bytes, valid until the next call; null when the body is
// refused (its worst-case compressed size exceeds the area) or the library
// fails.
const uint8_t* CompressChatBody(const uint8_t* bytes, size_t length, size_t* compressedLength);
// The plain bytes, valid until the next call; null when the input is not a
// well-formed LZO1X stream or its output would not fit the area.
const uint8_t* UncompressChatBody(const uint8_t* bytes, size_t length, size_t* plainLength);

// The chat message's two steps on its buffer. Writing: every byte from
// `offset` (a data offset, header included) to the end is compressed and put
// back in its place; false (buffer unchanged) when the body is refused.
bool CompressBufferTail(CPacketBuffer& buffer, int32_t offset);
// Reading: every byte from the read offset to the end is replaced by its
// decompressed form. On a refused body the rest of the message is dropped and
// the valid flag cleared, so that nothing more is read from it.
bool UncompressBufferTail(CPacketBuffer& buffer);
