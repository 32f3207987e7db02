// The module's debug log "DebugMsg.log": the shared module's attribute
// managers write their failures there, the client shell its start-up steps.
// Each module keeps its own count of live logs.
#pragma once

#include <cstddef>

// All instances share one file. The first instance of a run empties it.
class CDebugLog {
public:
    CDebugLog();
    ~CDebugLog();
    CDebugLog(const CDebugLog&) = delete;
    CDebugLog& operator=(const CDebugLog&) = delete;

    // Appends the formatted text and a line end; the line is dropped when
    // the file cannot be opened. For the module's own formats only.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static int GetInstanceCount();
};

// malloc, except that 0 bytes give null without calling it.
void* AllocOrNull(size_t size);
