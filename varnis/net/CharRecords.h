// The payload records about characters, their settings, buffs and titles, and
// the server-line lists of the character screens. Each is its fields in wire
// order with no prefix of its own; `CHAR_DATA` (varnis/include/CharData.h) is
// four blocks read one after the other.
#pragma once

#include "CharData.h"
#include "NetRecord.h"

#include <array>
#include <cstdint>

// ---- CHAR_DATA ----------------------------------------------------------------
// CHAR_DATA keeps its memory layout for the client module, so its reader and
// writer are free functions rather than members. On the wire it is four
// blocks, of which the third (the look) also travels on its own.
void Put(CPacketBuffer& b, const CharDataBlockC& r);
void Get(CPacketBuffer& b, CharDataBlockC& r);
void Put(CPacketBuffer& b, const CHAR_DATA& r);
void Get(CPacketBuffer& b, CHAR_DATA& r);
// The smallest encoding of a CHAR_DATA (its words and six array counts), which
// bounds the lists of characters before they are allocated.
template <>
struct Codec::WireMinSize<CHAR_DATA> {
    static constexpr size_t value = 786;
};

// ---- the other records ------------------------------------------------------------
struct ObserverCharInfoEntry {
    uint64_t nObjectId = 0;
    uint32_t nValue = 0;
    char szText1[36] = {};
    char szText2[36] = {};
    std::array<uint32_t, 17> dwValues1 = {};
    char szText3[64] = {};
    std::array<uint32_t, 5> dwValues2 = {};
    char szText4[64] = {};
    std::array<uint32_t, 5> dwValues3 = {};
    CharDataBlockC stBlockC = {};
    KYV_NET_FIELDS(nObjectId, nValue, szText1, szText2, dwValues1, szText3, dwValues2, szText4, dwValues3,
                   stBlockC)
};

struct CharGloryEntry {
    std::array<uint32_t, 11> dwValues = {};
    KYV_NET_FIELDS(dwValues)
    static constexpr size_t kWireMinSize = 44;
};

struct CharSettingEntry {
    uint32_t nValue = 0;
    uint8_t byValue = 0;
    char szText[256] = {};
    KYV_NET_FIELDS(nValue, byValue, szText)
    static constexpr size_t kWireMinSize = 4 + 1 + 2;
};

struct CharCurrencyEntry {
    uint32_t nValue = 0;
    std::array<uint64_t, 4> nAmounts = {};
    KYV_NET_FIELDS(nValue, nAmounts)
    static constexpr size_t kWireMinSize = 36;
};

struct CharCoinSetEntry {
    uint8_t byValue1 = 0;
    uint8_t byValue2 = 0;
    KYV_NET_FIELDS(byValue1, byValue2)
    static constexpr size_t kWireMinSize = 2;
};

struct BuffStateEntry {
    uint8_t byValue = 0;
    std::array<uint32_t, 9> dwValues = {};
    KYV_NET_FIELDS(byValue, dwValues)
    static constexpr size_t kWireMinSize = 37;
};

struct ModelInfoEntry {
    uint64_t nValue1 = 0;
    uint64_t nValue2 = 0;
    uint32_t nValue3 = 0;
    char szText1[32] = {};
    std::array<uint32_t, 8> dwValues = {};
    char szText2[32] = {};
    uint32_t nValue4 = 0;
    KYV_NET_FIELDS(nValue1, nValue2, nValue3, szText1, dwValues, szText2, nValue4)
};

struct CharRelationEntry {
    std::array<uint32_t, 4> dwValues = {};
    uint8_t byValue = 0;
    KYV_NET_FIELDS(dwValues, byValue)
    static constexpr size_t kWireMinSize = 17;
};

struct TitleEntry {
    uint32_t nTitleId = 0;
    uint8_t byValue = 0;
    KYV_NET_FIELDS(nTitleId, byValue)
    static constexpr size_t kWireMinSize = 5;
};

struct ServerLineCharCreateEntry {
    std::array<uint32_t, 5> dwValues = {};
    std::array<uint8_t, 4> byValues = {};
    char szName[36] = {};
    KYV_NET_FIELDS(dwValues, byValues, szName)
};

struct ServerLineEntry {
    uint32_t nLineId = 0;
    uint32_t nLineStatus = 0;
    KYV_NET_FIELDS(nLineId, nLineStatus)
    static constexpr size_t kWireMinSize = 8;
};

struct RegionServerEntry {
    uint16_t wValue1 = 0;
    char szText1[31] = {};
    char szAddress[31] = {}; // the server's address
    uint16_t wPort = 0;      // and its port
    char szText2[31] = {};
    uint16_t wValue2 = 0;
    uint8_t byValue1 = 0;
    uint8_t byValue2 = 0;
    uint32_t nValue = 0;
    KYV_NET_FIELDS(wValue1, szText1, szAddress, wPort, szText2, wValue2, byValue1, byValue2, nValue)
    // Three empty character arrays still carry their counts.
    static constexpr size_t kWireMinSize = 2 + 2 + 2 + 2 + 2 + 2 + 1 + 1 + 4;
};
