#include "CharSelRecords.h"

#include <cstring>

#include "ClientInterfaces.h"
#include "iltclient.h"

namespace {

uint32_t WordAt(const CHAR_DATA& record, size_t byteOffset)
{
    return record.GetWord(int(byteOffset / 4));
}

} // namespace

uint32_t GetCharProfession(const CHAR_DATA& record)
{
    return WordAt(record, 80);
}

uint32_t GetCharLevel(const CHAR_DATA& record)
{
    return WordAt(record, 136);
}

uint32_t GetCharLastMap(const CHAR_DATA& record)
{
    return WordAt(record, 168);
}

uint32_t GetRestoreDeadline(const CHAR_DATA& record)
{
    return WordAt(record, 984);
}

std::string GetCharName(const CHAR_DATA& record)
{
    const char* name = record.a.szText1;
    return std::string(name, strnlen(name, sizeof(record.a.szText1)));
}

uint32_t GetLastPositionMapKey(uint32_t mapId)
{
    const uint32_t key = mapId % 1000000;
    return key > 1000 ? key / 1000 : key;
}

void LogLoadControlFailed(const char* member, const char* file, int line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, file, line);
}
