// Compiled into both modules: the client module fills creation records the
// same way.
#include "CreateRecord.h"

#include <cstdlib>
#include <cstring>

#include "ltserverobj.h"

// For a record that owns no buffers yet. The owned fields are cleared first because the reset
// carries them over, and on raw memory it would keep stray pointers for a later free.
void InitCreateRecord(ObjectCreateStruct* record)
{
    if (!record)
        return;
    for (int i = 0; i < 2; ++i) {
        record->m_pOwnedBuffer[i] = nullptr;
        record->m_nOwnedCount[i] = 0;
    }
    ResetCreateRecord(record);
}

void ResetCreateRecord(ObjectCreateStruct* record)
{
    if (!record)
        return;
    // The owned buffers are kept: only ReleaseCreateRecord frees them.
    char* buffers[2] = {record->m_pOwnedBuffer[0], record->m_pOwnedBuffer[1]};
    const uint32_t counts[2] = {record->m_nOwnedCount[0], record->m_nOwnedCount[1]};
    std::memset(static_cast<void*>(record), 0, sizeof(*record));
    // An all-zero record would have no size and no valid rotation, so unit scale and the identity
    // rotation are put back after the wipe.
    record->m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    record->m_Rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 2; ++i) {
        record->m_pOwnedBuffer[i] = buffers[i];
        record->m_nOwnedCount[i] = counts[i];
    }
}

void ReleaseCreateRecord(ObjectCreateStruct* record)
{
    if (!record)
        return;
    for (int i = 0; i < 2; ++i) {
        std::free(record->m_pOwnedBuffer[i]);
        // Clearing the pointer makes a second release free nothing.
        record->m_pOwnedBuffer[i] = nullptr;
        record->m_nOwnedCount[i] = 0;
    }
}
