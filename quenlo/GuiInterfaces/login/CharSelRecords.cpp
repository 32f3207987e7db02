/*
 * Reads single values out of a character record for the character windows, derives a map key and
 * prints their missing-control log line.
 */
#include "CharSelRecords.h"

#include <cstring>

#include "ClientInterfaces.h"
#include "iltclient.h"

uint32_t GetCharProfession(const CHAR_DATA& record)
{
    return record.nRace;
}

uint32_t GetCharLevel(const CHAR_DATA& record)
{
    return record.nLevel;
}

uint32_t GetCharLastMap(const CHAR_DATA& record)
{
    return record.nMapId;
}

uint32_t GetRestoreDeadline(const CHAR_DATA& record)
{
    return record.nPasswordRestoreDeadline;
}

std::string GetCharName(const CHAR_DATA& record)
{
    // A name that fills the whole field may lack a terminator, so strnlen stops at the field's
    // end.
    return std::string(record.szName, strnlen(record.szName, sizeof(record.szName)));
}

uint32_t GetLastPositionMapKey(uint32_t mapId)
{
    // 3005002 gives 5002 and then 5; 1000 is not above the limit and stays 1000.
    const uint32_t key = mapId % 1000000;
    return key > 1000 ? key / 1000 : key;
}

void LogLoadControlFailed(const char* member, const char* file, int line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, file, line);
}
