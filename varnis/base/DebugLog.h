// The module's debug output: "DebugMsg.log" for the attribute managers'
// failures, and debug text on the engine console gated by "DebugLevel".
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

// Prints the text on the engine console when the server interface is bound
// and the console variable "DebugLevel" is at least 5.
void DebugOutput(const char* text);

// malloc, except that 0 bytes give null without calling it.
void* AllocOrNull(size_t size);
