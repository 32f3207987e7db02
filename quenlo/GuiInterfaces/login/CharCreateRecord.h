// The character creation record the create request carries: 60 bytes,
// little-endian, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct CharCreateChoices {
    uint32_t nCity = 1;
    uint32_t nHairColor = 0;
    uint32_t nHairStyle = 0;
    uint32_t nFace = 0;
    uint32_t nSex = 1; // 1 male, 2 female
    uint32_t nProfession = 0;
    uint32_t nProvince = 1;
};

constexpr size_t kCharCreateRecordSize = 60;
// The name's room in the record: 35 bytes and a terminator.
constexpr size_t kMaxCharNameBytes = 35;

using CharCreateRecord = std::array<uint8_t, kCharCreateRecordSize>;

// {0, city, hair colour, hair style, face, sex (8 bits), profession (low 8
// bits), 0, province (low 8 bits), name (36 bytes, zero-filled)}; false (and
// the record untouched) for a name of more than 35 bytes.
bool BuildCharCreateRecord(const CharCreateChoices& choices, const std::string& nameUtf8, CharCreateRecord& record);
