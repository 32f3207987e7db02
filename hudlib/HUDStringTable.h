// The display texts and resource ids, looked up by key. Both tables are
// process-wide and filled once at start from XML files (a script package is
// accepted too):
//   string table:      <StringTable><String id="IDS_OK" data="OK"/>...</StringTable>
//   resource-id table: <ResIDTable><Int id="ID_X" value="12"/>...</ResIDTable>
// The first definition of a key wins, also against a later load.
#pragma once

#include <cstdint>
#include <string>

int LoadStringTable(const char* fileName);
int LoadResIDTable(const char* fileName);

// The text of the key; the one empty text when the key is missing. The
// reference stays valid as long as the tables.
const std::u16string& GetHUDString(const char* key);
const std::u16string& GetHUDStringByKey(const std::string& key);
// Counts the changes of the string table: every load of a table file and
// every reset moves it, so a caller that keeps a text's reference (or the
// one empty text of a missing key) looks the key up again when it moved.
uint32_t GetHUDStringTableChanges();
// The value of the key, or -1.
int32_t GetResID(const char* key);

// In place: backslash-backslash is one backslash, backslash-n a line feed;
// any other backslash stays with its character.
void UnescapeHUDString(std::u16string& text);

// Days, hours, minutes and seconds of a duration, each unit that is above
// zero as its number followed by its unit text, no spaces.
// Level L: days when L >= 0, hours when L >= 1, minutes when L >= 2,
// seconds when L >= 3 (unit texts looked up once).
std::u16string& FormatDuration(std::u16string& out, int64_t seconds, int32_t level);
// At most limit units after the first one shown (days alone end it at a
// limit of 1 or less); seconds come last whenever above zero.
std::u16string& FormatDurationEx(std::u16string& out, int64_t seconds, int32_t limit, const char* dayKey,
                                 const char* hourKey, const char* minuteKey, const char* secondKey);
std::u16string& FormatDurationByFlags(std::u16string& out, int64_t seconds, int32_t limit);

// Empties both tables and the unit cache (module unload and tests).
void ResetHUDStringTables();
