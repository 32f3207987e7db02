/*
 * Packs the character creation choices and the name into the fixed byte record of the create
 * request.
 */
#include "CharCreateRecord.h"

#include <cstring>

namespace {

// The shifts fix the byte order whatever the host's own: 0x01020304 is stored as 04 03 02 01.
void PutU32(CharCreateRecord& record, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = uint8_t(value >> (8 * i));
}

} // namespace

bool BuildCharCreateRecord(const CharCreateChoices& choices, const std::string& nameUtf8, CharCreateRecord& record)
{
    if (nameUtf8.size() > kMaxCharNameBytes)
        return false;
    record.fill(0);
    PutU32(record, 4, choices.nCity);
    PutU32(record, 8, choices.nHairColor);
    PutU32(record, 12, choices.nHairStyle);
    PutU32(record, 16, choices.nFace);
    record[20] = uint8_t(choices.nSex);
    record[21] = uint8_t(choices.nProfession);
    record[23] = uint8_t(choices.nProvince);
    // At most 35 bytes end at offset 58, so the zeroed byte 59 still terminates the name.
    std::memcpy(record.data() + 24, nameUtf8.data(), nameUtf8.size());
    return true;
}
