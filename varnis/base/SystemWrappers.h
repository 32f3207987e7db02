// The module's wrappers of the system's locks, socket events and
// environment: each is one call of the system function.
#pragma once

#include "kyvwin.h"

typedef HANDLE WSAEVENT;

// The lock is a critical section made by the common library's CreateLock.
void EnterLock(CRITICAL_SECTION* lock);
int LeaveLock(CRITICAL_SECTION* lock); // always 0
// Deletes the critical section and frees it; the lock must not be held.
void DeleteLock(CRITICAL_SECTION* lock);

// 1 when the system call succeeds, else 0.
int CloseNetEvent(WSAEVENT event);
int SignalNetEvent(WSAEVENT event);

bool SetEnvVariable(const char* name, const char* value);
