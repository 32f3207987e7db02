// The sparse update of a record of 32-bit slots (character, clan, guild or
// partner data) and a character's buff list behind a 32-bit count.
#pragma once

#include "CharRecords.h"
#include "NetMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DataUpdateMessage final : public NetMessage<DataUpdateMessage, 1040> {
public:
    enum : uint8_t { TARGET_CHAR = 0, TARGET_CLAN = 1, TARGET_GUILD = 2, TARGET_PARTNER = 3 };
    // A full image is a whole character record: 1328 bytes, 332 slots.
    static constexpr size_t kFullImageWords = 332;

    explicit DataUpdateMessage(CPacketBuffer* pBuffer);

    // Bytes of mask that a bit count takes: whole 32-bit words.
    static size_t MaskBytes(uint16_t bitCount) { return (size_t(bitCount) + 31) / 32 * 4; }

    // Walks the set bits i (bit i % 8 of mask byte i / 8) in ascending order and
    // stores the next of the nValueCount values in pWords[i]; an announced value
    // the payload does not carry is 0. Slots at or beyond nWords are never
    // written, and set bits beyond nValueCount are skipped, so that a hostile
    // message cannot reach past the record. The slots written are
    // appended to pChanged when it is given. Returns how many slots were written.
    size_t Expand(uint32_t* pWords, size_t nWords, std::vector<uint16_t>* pChanged = nullptr) const;

    uint64_t nObjectId = 0;
    uint16_t nBitCount = 0;
    uint16_t nValueCount = 0;
    std::vector<uint8_t> mask;     // the mask bytes the payload carries
    std::vector<uint32_t> vValues; // the values the payload carries, at most nValueCount
    uint8_t nTarget = 0;
    uint8_t bFullImage = 0;
};

class CharBuffMessage final : public NetMessage<CharBuffMessage, 1246> {
public:
    explicit CharBuffMessage(CPacketBuffer* pBuffer);

    uint64_t nObjectId = 0;
    int32_t nCount = 0;                 // signed: 0 or below carries no buffs
    std::vector<BuffStateEntry> vBuffs; // the entries the payload carries, at most nCount
};
