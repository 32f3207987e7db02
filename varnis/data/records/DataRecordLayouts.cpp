#include "DataRecordLayouts.h"

#include <cstring>

// Element ids are 259, 262, ... 649: one structure, one array and one element
// per record type, so the id gives the position without a search.
const DataRecordLayout* FindDataRecordLayout(uint32_t nElementId)
{
    constexpr uint32_t kFirst = 259;
    if (nElementId < kFirst || (nElementId - kFirst) % 3 != 0)
        return nullptr;
    const uint32_t k = (nElementId - kFirst) / 3;
    if (k >= uint32_t(kDataRecordLayoutCount))
        return nullptr;
    return &g_DataRecordLayouts[k];
}

const DataRecordLayout* FindDataRecordLayout(const char* szName)
{
    if (!szName)
        return nullptr;
    for (const DataRecordLayout& layout : g_DataRecordLayouts)
        if (std::strcmp(layout.szName, szName) == 0)
            return &layout;
    return nullptr;
}

const DataRecordField* FindDataRecordField(const DataRecordLayout& layout, const char* szName)
{
    if (!szName)
        return nullptr;
    for (uint32_t i = 0; i < layout.nFieldCount; ++i)
        if (std::strcmp(layout.pFields[i].szName, szName) == 0)
            return &layout.pFields[i];
    return nullptr;
}
