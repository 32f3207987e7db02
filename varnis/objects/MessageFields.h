// Fields of the engine messages the world objects write and read: reals as
// their 32 bits, vectors as three of them (96 bits, x first, little-endian).
#pragma once

#include <cstdint>
#include <cstring>

#include "iltmessage.h"
#include "ltbasedefs.h"

// Copies through memcpy because reading a float through an integer pointer would break the
// aliasing rules; 1.0f gives 0x3F800000.
inline uint32_t FloatToBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float BitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void WriteFloat(IMessageWriter* writer, float value)
{
    writer->WriteBits(FloatToBits(value), 32);
}

inline float ReadFloat(IMessageReader* reader)
{
    return BitsToFloat(reader->ReadBits(32));
}

// Shifting makes the byte order independent of the host: x = 1.0f fills bytes 0 to 3 with 00 00 80
// 3F, and y starts at byte 4.
inline void WriteVector(IMessageWriter* writer, const LTVector& v)
{
    uint8_t bytes[12];
    const float parts[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        const uint32_t bits = FloatToBits(parts[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    writer->WriteData(bytes, 96);
}

inline LTVector ReadVector(IMessageReader* reader)
{
    // Zeroed first, so bytes that ReadData leaves unfilled decode as 0 and not as stack contents.
    uint8_t bytes[12] = {};
    reader->ReadData(bytes, 96);
    float parts[3];
    for (int i = 0; i < 3; ++i) {
        uint32_t bits = 0;
        // Widened before the shift, since a byte of 0x80 or more moved up by 24 would reach the
        // sign bit of an int.
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        parts[i] = BitsToFloat(bits);
    }
    return LTVector(parts[0], parts[1], parts[2]);
}
