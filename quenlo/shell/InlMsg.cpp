// Look-ups in the event table and its printout.
#include "InlMsgTable.h"

#include <cstdio>

#include "KyvFormat.h"
#include "kyvwin.h"

int32_t GetInlMsgCount()
{
    return kInlMsgCount;
}

const InlMsgEntry* GetInlMsgEntry(int32_t index)
{
    // The signed index is tested at both ends, so -1 also gives null.
    if (index < 0 || index >= kInlMsgCount)
        return nullptr;
    return &kInlMsgTable[index];
}

const char* GetInlMsgName(int32_t eventId)
{
    // A linear search; should an id occur twice, the first entry's name is returned.
    for (const InlMsgEntry& entry : kInlMsgTable)
        if (entry.nId == eventId)
            return entry.pName;
    return nullptr;
}

bool WriteInlMsgFile(const char* fileName)
{
    FILE* file = KyvOpenFile(fileName, "w");
    if (!file)
        return false;
    for (int32_t index = 0; index < GetInlMsgCount(); ++index) {
        // The loop's bound is the table's own count, so the entry is not null here.
        const InlMsgEntry* entry = GetInlMsgEntry(index);
        char line[128];
        // The id is printed twice, in decimal and as eight hex digits: 255 also appears as
        // 0x000000ff.
        const size_t length = FormatToBufferA(line, sizeof(line), "MsgName: %- 40s \t\tMsgId: %d \t 0x%08x \n",
                                              entry->pName, entry->nId, entry->nId);
        std::fwrite(line, 1, length, file);
    }
    std::fflush(file);
    std::fclose(file);
    return true;
}
