// Look-ups in the event table and its printout, for diagnostics: no
// decision of the client depends on an event's name.
#pragma once

#include <cstdint>

#include "InlMsg.h"

// The number of entries of the table (770).
int32_t GetInlMsgCount();
// The entry at that table index; null outside the table.
const InlMsgEntry* GetInlMsgEntry(int32_t index);
// The name of the event id; null when the table has no entry with that id.
const char* GetInlMsgName(int32_t eventId);
// Writes the table, one line per entry, to the file (created or emptied
// first), as the console command "PrintInlMsg" does with "InlMsg.txt".
// False when the file cannot be opened.
bool WriteInlMsgFile(const char* fileName);
