// Field tables of the data records: for each record type its element, entry
// size, table load position, index key and every field with its offset, type
// and count. Generated with the record structs from records.txt, so a field
// found here by name is exactly where the struct member is.
#pragma once

#include <cstdint>

// Definition base type of a field (the one-byte character type also makes
// the text fields, with a count above 1).
enum class DataFieldType : uint16_t
{
    Char = 32,
    Int32 = 36,
    UInt32 = 37,
    Float = 40,
};

struct DataRecordField
{
    const char* szName;
    uint32_t nOffset;
    DataFieldType eType;
    uint16_t nCount;  // 1, or the bytes of a zero-terminated text field
};

struct DataRecordLayout
{
    const char* szName;         // record type, "ItemTemplate"
    const char* szElementName;  // its stream element, "g_ItemTemplate"
    uint16_t nElementId;
    uint32_t nEntrySize;
    uint32_t nFieldCount;
    int32_t nLoadPosition;      // 1..95 in table load order; 0: no table loads it
    int32_t nKeyField;          // index key in pFields; -1 for a list table
    const DataRecordField* pFields;
};

inline constexpr int kDataRecordLayoutCount = 131;

// In ascending element id order, which is the built-in definition's order.
extern const DataRecordLayout g_DataRecordLayouts[kDataRecordLayoutCount];

// Null when no record type has that element id or name (names compare exactly).
const DataRecordLayout* FindDataRecordLayout(uint32_t nElementId);
const DataRecordLayout* FindDataRecordLayout(const char* szName);
const DataRecordField* FindDataRecordField(const DataRecordLayout& layout, const char* szName);
