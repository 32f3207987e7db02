// The data of one character as the server sends it and the client module
// receives it: one 1328-byte image of four blocks. Other code names its fields
// by their 32-bit word index (the character arrays count as words too), so the
// blocks hold words and character arrays in wire order with no padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct CharDataBlockA {
    std::array<uint32_t, 4> dwHead; // word 0 is the character id
    char szText1[64];
    std::array<uint32_t, 34> dwValues1;
    char szText2[36];
    char szText3[36];
    char szText4[64];
    std::array<uint32_t, 5> dwValues2;
};

struct CharDataBlockB {
    std::array<uint32_t, 37> dwValues1;
    char szText1[36];
    std::array<uint32_t, 42> dwValues2;
    char szText2[256];
    std::array<uint32_t, 3> dwValues3;
};

struct CharDataBlockC {
    std::array<uint32_t, 30> dwValues;
};

struct CharDataBlockD {
    std::array<uint32_t, 35> dwValues1;
    char szText1[64];
    std::array<uint32_t, 3> dwValues2;
};

struct CHAR_DATA {
    CharDataBlockA a;
    CharDataBlockB b;
    CharDataBlockC c;
    CharDataBlockD d;

    static constexpr int kWordCount = 332;
    static constexpr int kWordCharId = 0;
    // The server line the character stands on, and its map: a line map's
    // bare id (at most 1000; its map key is line x 1000000 + id), or an
    // instance's whole key.
    static constexpr int kWordServerLine = 41;
    static constexpr int kWordMapId = 42;

    // The 32-bit word at an index counted from the start of the record; 0 for
    // an index outside it.
    uint32_t GetWord(int index) const
    {
        uint32_t value = 0;
        if (index >= 0 && index < kWordCount)
            std::memcpy(&value, reinterpret_cast<const uint8_t*>(this) + size_t(index) * 4, 4);
        return value;
    }
    void SetWord(int index, uint32_t value)
    {
        if (index >= 0 && index < kWordCount)
            std::memcpy(reinterpret_cast<uint8_t*>(this) + size_t(index) * 4, &value, 4);
    }
    uint32_t GetCharId() const { return a.dwHead[0]; }
    uint32_t GetServerLine() const { return GetWord(kWordServerLine); }
    uint32_t GetMapId() const { return GetWord(kWordMapId); }
};

static_assert(sizeof(CharDataBlockA) == 372);
static_assert(offsetof(CharDataBlockA, szText1) == 16);
static_assert(offsetof(CharDataBlockA, dwValues1) == 80);
static_assert(offsetof(CharDataBlockA, szText2) == 216);
static_assert(offsetof(CharDataBlockA, szText3) == 252);
static_assert(offsetof(CharDataBlockA, szText4) == 288);
static_assert(offsetof(CharDataBlockA, dwValues2) == 352);
static_assert(sizeof(CharDataBlockB) == 620);
static_assert(offsetof(CharDataBlockB, szText1) == 148);
static_assert(offsetof(CharDataBlockB, dwValues2) == 184);
static_assert(offsetof(CharDataBlockB, szText2) == 352);
static_assert(offsetof(CharDataBlockB, dwValues3) == 608);
static_assert(sizeof(CharDataBlockC) == 120);
static_assert(sizeof(CharDataBlockD) == 216);
static_assert(offsetof(CharDataBlockD, szText1) == 140);
static_assert(offsetof(CharDataBlockD, dwValues2) == 204);
static_assert(sizeof(CHAR_DATA) == 1328);
static_assert(offsetof(CHAR_DATA, b) == 372);
static_assert(offsetof(CHAR_DATA, c) == 992);
static_assert(offsetof(CHAR_DATA, d) == 1112);
static_assert(CHAR_DATA::kWordCount * 4 == sizeof(CHAR_DATA));
// Word 42 lies among the first block's 34 words (words 20 to 53).
static_assert(offsetof(CharDataBlockA, dwValues1) / 4 + 22 == CHAR_DATA::kWordMapId);
