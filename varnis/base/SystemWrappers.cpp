/*
 * Passes lock, socket event and environment calls on to the system and turns their results into
 * plain int or bool values.
 */
#include "SystemWrappers.h"

#include "kyvsock.h"

void EnterLock(CRITICAL_SECTION* lock)
{
    EnterCriticalSection(lock);
}

int LeaveLock(CRITICAL_SECTION* lock)
{
    LeaveCriticalSection(lock);
    return 0;
}

void DeleteLock(CRITICAL_SECTION* lock)
{
    if (!lock)
        return;
    // Comes before the delete, because the system function still works on the structure.
    DeleteCriticalSection(lock);
    delete lock; // made with new by CreateLock
}

int CloseNetEvent(WSAEVENT event)
{
    return WSACloseEvent(event) ? 1 : 0;
}

int SignalNetEvent(WSAEVENT event)
{
    return WSASetEvent(event) ? 1 : 0;
}

bool SetEnvVariable(const char* name, const char* value)
{
    return SetEnvironmentVariableA(name, value) != FALSE;
}
