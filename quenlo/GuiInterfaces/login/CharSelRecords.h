// What the character windows read of a character record, by its fields'
// names, and the small rules of the character list: the map key of a last
// position, the restore countdown's hours and minutes, and the control-load
// log line every window of the login screen prints.
#pragma once

#include <cstdint>
#include <string>

#include "CharData.h"

// The profession (the race), the level, the last map id and the
// item-password restore deadline (server seconds, 0 = none).
uint32_t GetCharProfession(const CHAR_DATA& record);
uint32_t GetCharLevel(const CHAR_DATA& record);
uint32_t GetCharLastMap(const CHAR_DATA& record);
uint32_t GetRestoreDeadline(const CHAR_DATA& record);
// The name up to its terminator, at most the 64 bytes of its field.
std::string GetCharName(const CHAR_DATA& record);

// The map whose name a last position shows: the id modulo 1000000, divided
// by 1000 when that is above 1000.
uint32_t GetLastPositionMapKey(uint32_t mapId);

// "Load Control Failed <member>, File <file>, Line <line>" on the console.
void LogLoadControlFailed(const char* member, const char* file, int line);
